/*
 * Helpers for the UI tests. They build a sample catalogue with the generator, copy its Paradox
 * table files, write a price table and the configuration file the window reads, and answer modal
 * windows. withModalWindow polls from inside the trigger's modal loop and closes the first visible
 * modal window. onNextModal arms a self-deleting timer that acts once on the next new modal window
 * that is not a message box.
 */
#include "UiTestSupport.h"

#include "ParadoxTableWriter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace tfx::uitest {

using paradox::ParadoxFieldDef;
using paradox::ParadoxTableWriter;
using paradox::PxType;

bool generateSampleCatalogue(const QString& folder, const QStringList& extraArguments)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    // The extra arguments come before the output folder.
    generator.start(QStringLiteral(TARIFEX_SAMPLE_EXE), QStringList(extraArguments) << folder);
    // A run longer than 60 s or a nonzero exit logs the merged output and returns false.
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0) {
        qWarning("tarifex-sample failed: %s", generator.readAll().constData());
        return false;
    }
    return true;
}

bool copyCatalogueTables(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Data files, primary indexes and the secondary index files.
    const QStringList tables =
        QDir(from).entryList({QStringLiteral("*.DB"), QStringLiteral("*.PX"),
                              QStringLiteral("*.XG*"), QStringLiteral("*.YG*")},
                             QDir::Files);
    for (const QString& file : tables) {
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(to + QLatin1Char('/') + file);
        if (!QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file))
            return false;
    }
    // A source folder with no table files counts as a failure.
    return !tables.isEmpty();
}

void writePriceTable(const QString& folder, const QList<TierSetting>& tiers)
{
    QList<ParadoxFieldDef> fields = {{QStringLiteral("Codigo"), PxType::AutoInc},
                                     {QStringLiteral("Inicio"), PxType::Timestamp},
                                     {QStringLiteral("Final"), PxType::Timestamp}};
    // Six tiers, each with a title of up to 30 characters and a percentage.
    for (int n = 1; n <= 6; ++n) {
        fields.append({QStringLiteral("Titulo%1").arg(n), PxType::Alpha, 30});
        fields.append({QStringLiteral("Percentual%1").arg(n), PxType::Number});
    }
    ParadoxTableWriter writer(fields, 1);
    writer.addSecondaryIndex(
        {QStringLiteral("Vigencia"), {QStringLiteral("Inicio"), QStringLiteral("Final")}});
    // One row with key 1 and a validity period, followed by a title and a percentage for each
    // tier.
    QVariantList row{1, QDateTime(QDate(2019, 1, 1), QTime(0, 0)),
                     QDateTime(QDate(2030, 12, 31), QTime(0, 0))};
    for (int n = 0; n < 6; ++n) {
        // value(n) gives a default TierSetting past the end of the list, so with fewer than six
        // tiers the remaining columns stay null.
        const TierSetting tier = tiers.value(n);
        row << (tier.title.isEmpty() ? QVariant() : QVariant(tier.title))
            << (tier.percentage ? QVariant(*tier.percentage) : QVariant());
    }
    writer.appendRow(row);
    writer.write(folder, QStringLiteral("TabelaPrecos"));
}

QString testConfigFile()
{
    // One temporary folder for the whole run; every call returns the same path.
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("Vorlane.ini"));
}

void writeConfiguration(const QString& catalogueFolder)
{
    QFile ini(testConfigFile());
    // On failure QVERIFY marks the current test failed and returns from this function.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only a standard-type database section naming the catalogue folder, in local 8-bit encoding
    // with CRLF line ends.
    ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + catalogueFolder.toLocal8Bit() + "\r\n");
}

bool withModalWindow(const std::function<void()>& trigger,
                     const std::function<void(QWidget*)>& inspect, int timeoutMs)
{
    bool seen = false;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            poll.stop();
            seen = true;
            inspect(modal);
            modal->close();
        } else if (clock.elapsed() > timeoutMs) {
            poll.stop();
        }
    });
    poll.start();
    // The trigger blocks in the modal window's event loop, where the poll timer still fires;
    // closing the window lets it return here.
    trigger();
    poll.stop();
    return seen;
}

std::shared_ptr<bool> onNextModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto ran = std::make_shared<bool>(false);
    // A timer of its own: a timer does not fire again while its own action is still running.
    auto* poll = new QTimer;
    // A modal window already up when this is armed is not the one awaited.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QElapsedTimer clock;
    clock.start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        const bool answerable =
            modal && modal != before && modal->isVisible() && !qobject_cast<QMessageBox*>(modal);
        // Polling goes on until an answerable window shows or the timeout passes. Either way the
        // timer then stops and deletes itself, so the action runs at most once and the returned
        // flag stays false on timeout.
        if (!answerable && clock.elapsed() <= timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (answerable) {
            *ran = true;
            QPointer<QWidget> window = modal;
            action(modal);
            // A check that failed inside the action left the window up: closing it lets the
            // test end with its failure instead of waiting in the window's loop for ever.
            if (QTest::currentTestFailed() && window && window->isVisible()) {
                // A dialog is rejected so that its exec returns; any other window is closed.
                if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                    dialog->reject();
                else
                    window->close();
            }
        }
    });
    poll->start();
    return ran;
}

} // namespace tfx::uitest

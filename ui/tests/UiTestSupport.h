#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tfx::uitest {

// Writes the sample catalogue into `folder` with the tarifex-sample program; extra arguments go
// to the program (e.g. --password). Fails the test on error.
bool generateSampleCatalogue(const QString& folder, const QStringList& extraArguments = {});

// Copies the tables of one catalogue folder into another (pictures stay where Foto points).
bool copyCatalogueTables(const QString& from, const QString& to);

// Replaces TabelaPrecos by a single price row; tier N is active where percentages[N-1] is set.
struct TierSetting
{
    QString title;
    std::optional<double> percentage;
};
void writePriceTable(const QString& folder, const QList<TierSetting>& tiers);

// The Vorlane.ini the test's windows are given: a file of this test process's own, in a
// temporary folder that lasts as long as the process.
QString testConfigFile();
// Writes it, naming a Paradox folder.
void writeConfiguration(const QString& catalogueFolder);

// Runs `trigger`, which opens a modal window; `inspect` sees the modal window once it is up,
// then it is closed. Returns false if no modal window appeared within the time.
bool withModalWindow(const std::function<void()>& trigger,
                     const std::function<void(QWidget*)>& inspect, int timeoutMs = 5000);

// Runs `action` from the event loop on the next modal window other than a message box that is
// active and visible, and is not the modal window active now (so modal windows opened from
// inside each other can each be answered). The flag tells whether the action ran.
std::shared_ptr<bool> onNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

} // namespace tfx::uitest

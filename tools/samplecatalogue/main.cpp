// tarifex-sample: writes a sample clothing-shop catalogue as Paradox tables (and SQL).
#include "Exception.h"
#include "SampleCatalogueWriter.h"
#include "Windows1252.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace tfx;
using namespace tfx::sample;

namespace {

// Gives the fallback when the option is absent and otherwise accepts any whole number from 0 up;
// "abc" or "-5" throw with the option's name, and "0" passes.
qint64 positiveNumber(const QCommandLineParser& parser, const QString& name, qint64 fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 v = parser.value(name).toLongLong(&ok);
    if (!ok || v < 0)
        throw Exception(
            QStringLiteral("--%1 needs a whole number, not '%2'").arg(name, parser.value(name)));
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarifex-sample"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a sample clothing-shop catalogue: Cad_Produtos, Estoque and TabelaPrecos as "
        "Paradox 7 tables with their indexes, and product pictures, into OUTDIR."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder to write into."));
    parser.addOption({QStringLiteral("products"), QStringLiteral("Number of products (300)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("movements"),
                      QStringLiteral("Number of stock movements (1500)."), QStringLiteral("M")});
    parser.addOption({QStringLiteral("password"),
                      QStringLiteral("Protect the tables with this password."),
                      QStringLiteral("P")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the ordinary rows (1)."),
                      QStringLiteral("S")});
    parser.addOption({QStringLiteral("sql"),
                      QStringLiteral("Also write the catalogue as a SQL script to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("dialect"),
                      QStringLiteral("SQL dialect: firebird (default) or postgres."),
                      QStringLiteral("D"), QStringLiteral("firebird")});
    // QCommandLineParser::process prints the help, or an error for an unknown option, and ends the
    // program itself, before the try block.
    parser.process(app);

    try {
        const QStringList args = parser.positionalArguments();
        // Zero or several positional arguments both fail, since the tool writes into exactly one
        // folder.
        if (args.size() != 1)
            throw Exception(QStringLiteral("Give one output folder (see --help)"));
        SampleCatalogueOptions options;
        options.outputFolder = args.first();
        // Clamped to 1 << 30 = 1073741824 while still qint64, so the cast to int cannot overflow;
        // the movement count keeps its 64-bit value.
        options.products = int(qMin<qint64>(
            positiveNumber(parser, QStringLiteral("products"), options.products), 1 << 30));
        options.movements = positiveNumber(parser, QStringLiteral("movements"), options.movements);
        // The default seed is 1, as the help text says; any non-negative number becomes the
        // unsigned seed unchanged.
        options.seed = quint64(positiveNumber(parser, QStringLiteral("seed"), 1));
        if (parser.isSet(QStringLiteral("password"))) {
            // The password is converted to Windows-1252 bytes, and a character outside that code
            // page is rejected instead of being dropped.
            const auto bytes = toWindows1252(parser.value(QStringLiteral("password")));
            if (!bytes)
                throw Exception(QStringLiteral("The password is not Windows-1252 text"));
            options.password = *bytes;
        }
        // Lowercased, so "Postgres" is accepted; with no --dialect the option's default "firebird"
        // applies.
        const QString dialectName = parser.value(QStringLiteral("dialect")).toLower();
        if (dialectName != QLatin1String("firebird") && dialectName != QLatin1String("postgres"))
            throw Exception(
                QStringLiteral("--dialect is firebird or postgres, not '%1'").arg(dialectName));
        const SqlDialect dialect =
            dialectName == QLatin1String("postgres") ? SqlDialect::Postgres : SqlDialect::Firebird;

        QElapsedTimer timer;
        timer.start();
        const auto result =
            SampleCatalogueWriter::write(options, parser.value(QStringLiteral("sql")), dialect);
        // The time covers the whole write: tables, pictures and the SQL script if one was asked
        // for.
        std::printf("%d products, %lld movements, %lld ms\n", result.products,
                    static_cast<long long>(result.movements),
                    static_cast<long long>(timer.elapsed()));
        for (const QString& f : result.files)
            std::printf("  %s (%lld bytes)\n", qPrintable(f),
                        static_cast<long long>(QFileInfo(f).size()));
        return 0;
    } catch (const Exception& e) {
        // Any Exception thrown above, from argument checks or from the writer, ends in one line on
        // standard error and exit status 1.
        std::fprintf(stderr, "tarifex-sample: %s\n", qPrintable(e.message()));
        return 1;
    }
}

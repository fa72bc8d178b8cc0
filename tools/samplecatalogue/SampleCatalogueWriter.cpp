/*
 * Makes the output folder absolute and checks the options by constructing the generator. It then
 * creates the folder and writes the Paradox tables, one file per picture and, if sqlPath is
 * non-empty, the SQL script, collecting every written path in the result.
 */
#include "SampleCatalogueWriter.h"

#include "Exception.h"
#include "SampleCatalogueGenerator.h"
#include "SampleParadoxExport.h"
#include "SamplePictureArtist.h"

#include <QDir>

namespace tfx::sample {

SampleCatalogueWriter::Result SampleCatalogueWriter::write(const SampleCatalogueOptions& options,
                                                           const QString& sqlPath,
                                                           SqlDialect dialect)
{
    SampleCatalogueOptions absolute = options;
    absolute.outputFolder = QDir(options.outputFolder).absolutePath();
    // Invalid options throw here, before any folder is created.
    const SampleCatalogueGenerator generator(absolute); // checks the options
    if (!QDir().mkpath(absolute.outputFolder))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(absolute.outputFolder));

    const SampleCatalogueData data = generator.generate();
    Result result;
    result.products = int(data.products.size());
    result.movements = qint64(data.movements.size());
    result.files = SampleParadoxExport::write(data, absolute.outputFolder, absolute.password);
    for (const SamplePicture& picture : data.pictures) {
        // A picture that cannot be saved throws, which leaves the tables and earlier pictures on
        // disk.
        SamplePictureArtist::save(picture, absolute.outputFolder);
        result.files << QDir(absolute.outputFolder).filePath(picture.fileName);
    }
    if (!sqlPath.isEmpty()) {
        SampleSqlExport::write(data, sqlPath, dialect);
        result.files << sqlPath;
    }
    return result;
}

} // namespace tfx::sample

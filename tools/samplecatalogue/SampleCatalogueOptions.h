#pragma once

#include <QByteArray>
#include <QString>

namespace tfx::sample {

struct SampleCatalogueOptions
{
    int products = 300;
    qint64 movements = 1500;
    quint64 seed = 1;
    QString outputFolder; // tables and pictures; Foto paths are absolute paths into it
    QByteArray password;  // Windows-1252 bytes; empty writes plain tables
};

} // namespace tfx::sample

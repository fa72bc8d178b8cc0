/*
 * Qt Test slots for the icon reader; each _data slot supplies the rows for the slot of the same
 * name.
 */
#pragma once

#include <QObject>

namespace tfx {

class TestIcon : public QObject
{
    Q_OBJECT

private slots:
    void showsTheLargestDeepestImage();
    void masksTransparentPixels();
    void readsPngImages();
    void decodesLikeQt_data();
    void decodesLikeQt();
    void invalidIconsAreRefused_data();
    void invalidIconsAreRefused();
};

} // namespace tfx

/*
 * Each call builds a fresh EmfPlayback, so no playback state carries over between pictures.
 */
#include "EmfPlayer.h"

#include "EmfPlayback.h"

namespace tfx {

void EmfPlayer::play(ByteView data, const EmfHeader& header, QPainter& painter,
                     const QRectF& target)
{
    emf::EmfPlayback playback(header, painter, target);
    playback.play(data);
}

} // namespace tfx

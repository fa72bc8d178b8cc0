#pragma once

#include <QObject>

namespace tfx {

// Every fuzzing seed and every input a fuzzer ever crashed on, loaded and drawn the way the
// photo window does: only the program's own errors may come out.
class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void loadsAndDrawsSafely_data();
    void loadsAndDrawsSafely();
};

} // namespace tfx

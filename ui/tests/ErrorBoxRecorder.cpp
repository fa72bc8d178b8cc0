/*
 * Polls the top-level widgets every 10 ms, recording the text of each visible message box and
 * dismissing it.
 */
#include "ErrorBoxRecorder.h"

#include <QApplication>
#include <QMessageBox>

namespace tfx::uitest {

ErrorBoxRecorder::ErrorBoxRecorder()
{
    connect(&m_poll, &QTimer::timeout, this, &ErrorBoxRecorder::look);
    m_poll.start(10);
}

void ErrorBoxRecorder::look()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible()) {
            m_texts << box->text();
            // Answering Ok returns control to the code that showed the box.
            box->done(QMessageBox::Ok);
        }
    }
}

} // namespace tfx::uitest

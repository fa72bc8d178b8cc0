#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace tfx::uitest {

// Answers the application's error boxes while it exists: each message box that comes up is
// recorded with its text and closed, so tests see the boxes a user would see.
class ErrorBoxRecorder : public QObject
{
    Q_OBJECT

public:
    ErrorBoxRecorder();

    QStringList texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    void look();

    QTimer m_poll;
    QStringList m_texts;
};

} // namespace tfx::uitest

#include "PopupMenuTrigger.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace tfx {

PopupMenuTrigger::PopupMenuTrigger(QWidget& window, QMenu& menu)
    : QObject(&window), m_window(window), m_menu(&menu)
{
    watchWidgets();
}

void PopupMenuTrigger::watchWidgets()
{
    m_window.removeEventFilter(this);
    m_window.installEventFilter(this);
    for (QWidget* widget : m_window.findChildren<QWidget*>()) {
        if (widget->window() != &m_window)
            continue; // the menu and dialogs are windows of their own
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
    }
}

void PopupMenuTrigger::popupAt(const QPoint& globalPos)
{
    if (m_menu)
        m_menu->popup(globalPos);
}

bool PopupMenuTrigger::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_shownOnRelease = false;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            m_rightPressed = true;
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // An ignored release travels up to the parents; the first one shows the menu.
        if (mouse->button() == Qt::RightButton && m_rightPressed) {
            m_rightPressed = false;
            m_shownOnRelease = true;
            // Where the system sends its own request after the release, that request follows
            // within this same delivery; it is this click's and shows nothing more.
            QTimer::singleShot(0, this, [this] { m_shownOnRelease = false; });
            popupAt(mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::ContextMenu: {
        auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Keyboard)
            popupAt(m_window.mapToGlobal(QPoint(0, 0)));
        else if (!m_rightPressed && !m_shownOnRelease)
            popupAt(request->globalPos()); // a request that is not a right click of ours
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tfx

/*
 * Builds a modal password prompt that shows the table's file name above a hidden-text password
 * field with OK and Cancel buttons. ask creates the dialog on the stack, runs it and copies the
 * typed text out only when it is accepted.
 */
#include "PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tfx {

PasswordDialog::PasswordDialog(const QString& tableName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(QStringLiteral("Enter password"));
    // Only a title, a system menu and a close button; no other title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Only the last path component is shown. Example: "data/prices.db" is shown as "prices.db".
    auto* table = new QLabel(QFileInfo(tableName).fileName(), this);
    table->setObjectName(QStringLiteral("TableName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* label = new QLabel(QStringLiteral("Password:"), this);
    // The buddy ties the label to the field it names.
    label->setBuddy(m_password);
    m_password->setAccessibleName(QStringLiteral("Password"));

    auto* fields = new QFormLayout;
    fields->addRow(label, m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

QString PasswordDialog::password() const
{
    return m_password->text();
}

// On Cancel, `password` is left as the caller passed it.
bool PasswordDialog::ask(QWidget* parent, const QString& tableName, QString& password)
{
    PasswordDialog dialog(tableName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read before return, while the stack dialog and its field still exist.
    password = dialog.password();
    return true;
}

} // namespace tfx

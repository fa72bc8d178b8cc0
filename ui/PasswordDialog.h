#pragma once

#include <QDialog>

class QLineEdit;

namespace tfx {

// "Enter password": asks for the password of a protected table when none registered with the
// session fits. The password is typed hidden; OK hands it over, Cancel declines.
class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordDialog(const QString& tableName, QWidget* parent = nullptr);

    QString password() const;

    // The session's password prompt: true with `password` set on OK, false on Cancel.
    static bool ask(QWidget* parent, const QString& tableName, QString& password);

private:
    QLineEdit* m_password = nullptr;
};

} // namespace tfx

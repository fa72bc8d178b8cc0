#pragma once

#include "ErrorBoxRecorder.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

namespace tfx {
class DataSet;
class ProductGrid;
class TFTarifex;
} // namespace tfx

namespace tfx::reliability {

// The price lookup window as the program builds it from the test's Vorlane.ini, driven as a clerk
// drives it: keys into its boxes, Ctrl+F for the photo window, and its error message boxes answered
// and remembered.
class LookupScreen
{
public:
    LookupScreen();
    ~LookupScreen();

    // Writes the test's Vorlane.ini (testConfigFile): section BDados with `lines` ("Key=value"
    // separated by line breaks).
    static void configure(const QByteArray& lines);

    // Builds and shows the window; it connects and enters the description box.
    void open();
    void close();
    TFTarifex& window() const { return *m_window; }
    DataSet& products() const;
    ProductGrid* grid() const;
    QLineEdit* box(const char* name) const;

    // Enter in a box holding `text`; the box is focused first, which resets the list when the
    // focus was elsewhere.
    void search(const char* boxName, const QString& text);
    // Tab from the focused control (Shift+Tab when `backwards`).
    void tab(bool backwards = false);
    // The product codes of the whole result, every row fetched.
    QStringList productCodes() const;
    // Ctrl+F: the photo window opens modally; `inspect` sees it before it is closed. False when
    // none opened.
    bool photoCommand(const std::function<void(QWidget*)>& inspect = {});

    // The texts of the error boxes shown since the last call.
    QStringList takeErrors();

private:
    void waitUntilActive();

    std::unique_ptr<TFTarifex> m_window;
    uitest::ErrorBoxRecorder m_errors;
};

} // namespace tfx::reliability

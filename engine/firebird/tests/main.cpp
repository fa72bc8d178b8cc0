/*
 * Runs every test slot under a QCoreApplication, without any GUI.
 */
#include "TestFirebirdDriver.h"

#include <QTest>

QTEST_GUILESS_MAIN(tfx::TestFirebirdDriver)

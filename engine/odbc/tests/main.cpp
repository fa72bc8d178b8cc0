#include "TestOdbcDriver.h"

#include <QTest>

QTEST_GUILESS_MAIN(tfx::TestOdbcDriver)

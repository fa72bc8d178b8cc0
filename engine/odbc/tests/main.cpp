/*
 * Runs the shared driver contract test suite against the ODBC driver under test, through Qt Test.
 */
#include "DriverContract.h"
#include "OdbcUnderTest.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tfx::test::DriverContract contract(std::make_unique<tfx::test::OdbcUnderTest>());
    return QTest::qExec(&contract, argc, argv);
}

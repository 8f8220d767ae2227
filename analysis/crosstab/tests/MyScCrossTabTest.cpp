#include <QObject>
#include <QTest>
#include "tests/support/QtTestRegistry.h"
class MyScCrossTabTest : public QObject {
    Q_OBJECT
};
TAVRIX_QTEST(MyScCrossTabTest)
#include "MyScCrossTabTest.moc"

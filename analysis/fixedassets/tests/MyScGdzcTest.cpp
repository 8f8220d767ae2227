#include <QObject>
#include "tests/support/QtTestRegistry.h"
class MyScGdzcPcbTest : public QObject {
    Q_OBJECT
};
class MyScGdzcMxTest : public QObject {
    Q_OBJECT
};
TAVRIX_QTEST(MyScGdzcPcbTest)
TAVRIX_QTEST(MyScGdzcMxTest)
#include "MyScGdzcTest.moc"

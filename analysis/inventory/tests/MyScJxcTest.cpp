#include <QObject>
#include <QTest>
#include "tests/support/QtTestRegistry.h"
class MyScJxcTest : public QObject {
    Q_OBJECT
};
TAVRIX_QTEST(MyScJxcTest)
#include "MyScJxcTest.moc"

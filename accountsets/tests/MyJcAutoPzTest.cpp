#include <QTest>

#include "tests/support/QtTestRegistry.h"

class MyJcAutoPzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

TAVRIX_QTEST(MyJcAutoPzTest)
#include "MyJcAutoPzTest.moc"

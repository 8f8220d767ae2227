#include <QObject>
#include "tests/support/QtTestRegistry.h"
class MyScT_showTest : public QObject {
    Q_OBJECT
};
TAVRIX_QTEST(MyScT_showTest)
#include "MyScT_showTest.moc"

#include <QObject>
#include "tests/support/QtTestRegistry.h"
class MyQtZyTest : public QObject { Q_OBJECT };
TAVRIX_QTEST(MyQtZyTest)
#include "MyQtZyTest.moc"

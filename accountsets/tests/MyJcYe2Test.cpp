#include <QObject>
#include "tests/support/QtTestRegistry.h"
class MyJcYe2Test : public QObject { Q_OBJECT };
TAVRIX_QTEST(MyJcYe2Test)
#include "MyJcYe2Test.moc"

#include <QObject>
#include "tests/support/QtTestRegistry.h"
class MyExpFormat2Test : public QObject {
    Q_OBJECT
};
TAVRIX_QTEST(MyExpFormat2Test)
#include "MyExpFormat2Test.moc"

// A core file that reaches for Qt GUI through a bare class header: the layer check must refuse it.
#include <QPainter>
#include <QSqlQuery>

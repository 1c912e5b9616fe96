// A core file that reaches for widgets: the layer check must refuse it.
#include <QString>
#include <QtWidgets/QLabel>

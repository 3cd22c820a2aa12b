// The reference of the start-up benchmark: a Qt application showing one empty dialog.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog d;
    d.setWindowTitle(QStringLiteral("Vazio"));
    d.show();
    return app.exec();
}

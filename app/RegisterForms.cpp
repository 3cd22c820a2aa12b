#include "RegisterForms.h"
#include "core/CoreForms.h"
#include "stock/StockForms.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/Setup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

namespace ivelo {

void registerAllForms() {
    registerCoreForms();
    registerStockForms();
}

int runMainWindow() {
    QString erro;
    if (!Local->ConectaBD(erro)) {
        Local->MSG_OK(QStringLiteral("Não foi possível conectar ao banco de dados."), true);
        return 1;
    }
    QMainWindow w;
    w.setObjectName(QStringLiteral("frmPrincipal"));
    w.setWindowTitle(QStringLiteral("Óticas Zorvi"));
    auto* mdi = new QMdiArea(&w);
    w.setCentralWidget(mdi);
    w.statusBar()->addWidget(new QLabel(Local->dsSistema + QStringLiteral(" - ") + Local->Versao));
    Local->JanelaPrincipal = &w;
    w.resize(1100, 720);
    w.show();
    return QApplication::exec();
}

} // namespace ivelo

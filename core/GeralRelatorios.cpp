/*
 * Connects the report engine to the program: the constructor installs default hooks that send
 * report dialogs, file choosers and errors to the dialog seam. Loading a layout then resolves its
 * file name, reads it and fills in the user's variables and the server clock.
 */
#include "GeralRelatorios.h"
#include "DialogSeam.h"
#include "Geral.h"
#include "ModalResult.h"
#include "platform/report/Expression.h"
#include "platform/report/Report.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>

TGeral& TGeralRelatorios::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralRelatorios::geral() const { return static_cast<const TGeral&>(*this); }

TGeralRelatorios::TGeralRelatorios() {
    // Previews, print dialogs, export file choosers and output errors of every
    // report go through the program's dialog seam.
    report::UiHooks hooks;
    hooks.showModal = [](QDialog& d) { return DialogSeam::showModal(d); };
    hooks.saveFileName = [](const QString& title, const QString& filter, const QString& suggested) {
        InputRequest r;
        r.kind = InputKind::SaveFile;
        r.title = title;
        r.initial = suggested;
        r.filter = filter;
        return DialogSeam::input(r);
    };
    hooks.error = [](const QString& message) {
        MessageRequest m;
        m.text = message;
        m.icon = MsgIcon::Error;
        m.standardButtons = {mrOk};
        DialogSeam::message(m);
    };
    // These are defaults for the whole report module, not for one report.
    report::setDefaultHooks(std::move(hooks));
}

QString TGeralRelatorios::DiretorioRelatorios() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Relatorios")) +
           QLatin1Char('/');
}

bool TGeralRelatorios::CarregaRelatorio(const QString& Arquivo, report::Report& Report) {
    QString nome = Arquivo;
    // "Venda.FR3" becomes "Venda.ivr"; a name with any other ending is used unchanged.
    if (nome.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        nome = nome.left(nome.size() - 4) + QStringLiteral(".ivr");
    const bool carregou = Report.loadFromFile(DiretorioRelatorios() + nome);
    // This has to follow the load, which empties the report, and it runs after a failed load as
    // well.
    VariaveisDoUsuario(Report);
    return carregou;
}

void TGeralRelatorios::VariaveisDoUsuario(report::Report& Report) {
    TGeral& g = geral();
    // Layout expressions: each value is a quoted text, quotes doubled.
    Report.setVariableExpression(QStringLiteral("CNPJ"), report::quoted(g.cdCNPJL));
    Report.setVariableExpression(QStringLiteral("LOJA"), report::quoted(g.nmLoja));
    Report.setVariableExpression(QStringLiteral("USUARIO"),
                                 report::quoted(g.nmLogin + QStringLiteral(" - ") + g.Nome));
    // "Impresso em" prints the server's date and time, as every business date.
    TGeral* self = &g;
    // The clock is asked when the report needs the time, not now. It holds a plain pointer, so the
    // TGeral object must outlive the report's use of it.
    Report.setClock([self] { return self->DataServidor(); });
}

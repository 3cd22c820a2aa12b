#include "LigacoesSolicitacaoGarantia.h"
#include "AbaAnexosGarantia.h"
#include "OpcoesGarantia.h"
#include "core/Geral.h"
#include "ufrmCadSolicitacaoGarantia.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QVBoxLayout>

namespace garantias {

void LigaAnexosEOpcoes(TfrmCadSolicitacaoGarantia& form) {
    auto* anexos = new TAbaAnexosGarantia(form.PaginaAnexos());
    auto* layout = new QVBoxLayout(form.PaginaAnexos());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(anexos);
    QObject::connect(&form, &TfrmCadSolicitacaoGarantia::SolicitacaoAtualMudou, anexos,
                     &TAbaAnexosGarantia::setSolicitacao);

    auto* opcoes = new TOpcoesGarantia(&form);
    TfrmCadSolicitacaoGarantia* f = &form;
    // Everything acts on the list's current row: the "Dados" page holds the
    // last request it showed, which need not be the row the user moved to.
    opcoes->Atual = [f]() -> std::optional<SolicitacaoAtual> {
        const int id = f->SolicitacaoAtual();
        if (id <= 0) return std::nullopt;
        return SolicitacaoAtual{
                id, f->QRY->FieldByName(QStringLiteral("idTipoSolicitacao")).AsInteger(),
                f->QRY->FieldByName(QStringLiteral("idVenda")).AsInteger(),
                f->QRY->FieldByName(QStringLiteral("idNota")).AsInteger()};
    };
    QMenu* menu = form.MenuOpcoes();
    const QList<QAction*> proprios = menu->actions();
    opcoes->AdicionaA(menu);
    if (!proprios.isEmpty()) {
        menu->insertSeparator(proprios.first());
        // "Abrir Venda" stands apart from the sale's credit actions.
        if (proprios.size() > 1) menu->insertSeparator(proprios.at(1));
    }
}

} // namespace garantias

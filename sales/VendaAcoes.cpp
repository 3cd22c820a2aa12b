#include "VendaAcoes.h"
#include "FichaVenda.h"
#include "core/Local.h"
#include "platform/report/Report.h"
#include "ufrmCadSolicitacaoCorrecaoVenda.h"
#include "ufrmHistoricoFatura.h"
#include "ufrmHistoricoVenda.h"

#include <QLabel>

namespace VendaAcoes {

void HistoricoVenda(const VendaAtual& venda, QWidget* pai) {
    if (venda.idVenda == 0) {
        Local->MSG_OK(QStringLiteral("Nenhuma venda selecionada!"));
        return;
    }
    TfrmHistoricoVenda frm(pai);
    frm.idVenda = venda.idVenda;
    frm.lblTitulo->setText(QStringLiteral("HISTÓRICO DA VENDA Nº") + venda.cdVenda.trimmed());
    Local->ShowModal(frm);
}

void HistoricoFatura(const VendaAtual& venda, int idFatura, QWidget* pai) {
    if (idFatura == 0) {
        Local->MSG_OK(QStringLiteral("Selecione a fatura que Deseja Visualizar!"));
        return;
    }
    TfrmHistoricoFatura frm(pai);
    frm.idFatura = idFatura;
    frm.lblTitulo->setText(QStringLiteral("HISTÓRICO DE FATURA DA VENDA Nº") + venda.cdVenda.trimmed());
    Local->ShowModal(frm);
}

void CorrecaoVenda(const VendaAtual& venda, QWidget* pai) {
    if (venda.idVenda == 0) return;
    TfrmCadSolicitacaoCorrecaoVenda frm(pai);
    frm.idVenda = venda.idVenda;
    Local->ShowModal(frm);
}

void ImprimeFichaVenda(const VendaAtual& venda, QWidget* pai) {
    if (venda.idVenda == 0) return;
    FichaVenda ficha;
    report::Report rep;
    ficha.Monta(venda.idVenda, rep);
    rep.showPreview(pai);
}

} // namespace VendaAcoes

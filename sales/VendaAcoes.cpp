#include "VendaAcoes.h"
#include "FichaVenda.h"
#include "ufrmCadSolicitacaoCorrecaoVenda.h"
#include "ufrmHistoricoFatura.h"
#include "ufrmHistoricoVenda.h"
#include "ufrmLink.h"
#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Report.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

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
    frm.lblTitulo->setText(QStringLiteral("HISTÓRICO DE FATURA DA VENDA Nº") +
                           venda.cdVenda.trimmed());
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

QString LinkGarantia(const QString& enderecoBase, qint64 idProtocoloEntrega) {
    QString base = enderecoBase.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/Garantia/") +
           QString::fromLatin1(QByteArray::number(idProtocoloEntrega).toBase64());
}

void GeraLinkGarantia(const VendaAtual& vendaAtual, QWidget* pai) {
    if (vendaAtual.idVenda == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    const int venda = vendaAtual.idVenda;
    const QString codigo = vendaAtual.cdVenda.trimmed();
    bool ok = false;
    qint64 protocolo = 0;
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        db::StoredProc spi(DM->ADOConnection1, QStringLiteral("SPIproProtocoloEntrega_ComVenda"));
        spi.ParamByName(QStringLiteral("@idProtocoloEntrega")).Direction =
                db::ParamDirection::Output;
        spi.ParamByName(QStringLiteral("@idUsuarioCadastro")).Value = Local->idUsuario;
        spi.ParamByName(QStringLiteral("@dsDescricaoProtocolo")).Value =
                QStringLiteral("link para garantia  Venda: ") + codigo;
        spi.ParamByName(QStringLiteral("@idUsuarioRecebe")).Value =
                BuildSettings::value(BuildSettings::WarrantyRecipientUser, QStringLiteral("108068"))
                        .toInt();
        spi.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        spi.ExecProc();
        protocolo = spi.ParamByName(QStringLiteral("@idProtocoloEntrega")).Value.toLongLong();
        if (!spi.Recusou() && protocolo > 0) {
            db::StoredProc spn(DM->ADOConnection1, QStringLiteral("SPIproNotificacao"));
            spn.ParamByName(QStringLiteral("@idNotificacao")).Direction =
                    db::ParamDirection::Output;
            spn.ParamByName(QStringLiteral("@idUsuarioNotifica")).Value = Local->idUsuario;
            spn.ParamByName(QStringLiteral("@idTipoNotificacao")).Value = 5;
            spn.ParamByName(QStringLiteral("@idChaveTabela")).Value = protocolo;
            spn.ExecProc();
            ok = !spn.Recusou();
        }
        if (ok) tx.Commit();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Local->MSG_OK(QStringLiteral("Erro ao Gerar o Link"), true);
        return;
    }
    const QString link =
            LinkGarantia(BuildSettings::value(BuildSettings::ClientWebAppAddress), protocolo);
    QGuiApplication::clipboard()->setText(link);
    Local->MSG_OK(
            QStringLiteral("Link Gerado com Sucesso.\rLink Copiado para Área de Transferência."));
    TfrmLink f(pai);
    f.edtLink->setText(link);
    Local->ShowModal(f);
}

} // namespace VendaAcoes

#include "ufrmNotaFiscalConsumidor_ENotas.h"
#include "NFCe_eNotas.h"
#include "core/DM.h"
#include "fiscal/NFCeVenda.h"
#include "fiscal/manager/ufrmCancelaInutilizaNFC.h"
#include "core/DialogSeam.h"
#include "core/Local.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QUrl>

namespace {
const QString MsgEmpresa = QStringLiteral(
        "ERRO: A loja desta venda não tem o IDEmpresa definido. Faça isso no cadastro de Lojas.");
}

TfrmNotaFiscalConsumidor_ENotas::TfrmNotaFiscalConsumidor_ENotas(QWidget* parent)
    : TfrmSimples(parent), Config(enotas::Configuracao::Instalacao()) {
    setObjectName(QStringLiteral("frmNotaFiscalConsumidor_ENotas"));
    resize(760, 360);
    const fiscal::TelaNFCe tela = fiscal::MontaTelaNFCe(
            this, {QStringLiteral("ID"), QStringLiteral("dsIDNota")}, {60, 120, 60, 40, 300, 80},
            {{"btnCancelar", QStringLiteral("Cancelar"), &btnCancelar,
              [this] { btnCancelarClick(); }},
             {"btnInutilizar", QStringLiteral("Inutilizar"), &btnInutilizar,
              [this] { btnInutilizarClick(); }},
             {"btnEnviar", QStringLiteral("Enviar"), &btnEnviar, [this] { btnEnviarClick(); }},
             {"btnGerar", QStringLiteral("Gerar"), &btnGerar, [this] { btnGerarClick(); }},
             {"btnConsultar", QStringLiteral("Consultar"), &btnConsultar,
              [this] { btnConsultarClick(); }},
             {"btnImprimir", QStringLiteral("Imprimir"), &btnImprimir,
              [this] { btnImprimirClick(); }}});
    lblTitulo = tela.titulo;
    lsvEmissoes = tela.lista;
    lsvEmissoes->setColumnHidden(colIdNota, true);
}

void TfrmNotaFiscalConsumidor_ENotas::FormShow() {
    TfrmSimples::FormShow();
    PreencheLista();
}

void TfrmNotaFiscalConsumidor_ENotas::PreencheLista() {
    lsvEmissoes->clear();
    for (const fiscal::LinhaNFCe& l : fiscal::NFCeDaVenda(idVenda)) {
        QTreeWidgetItem* it = fiscal::ItemNFCe(lsvEmissoes, l, l.cdSerie);
        it->setText(colEmpresa, l.dsIdEmpresaENotas + QLatin1Char(' '));
        it->setText(colIdNota, l.dsIDNota);
    }
}

bool TfrmNotaFiscalConsumidor_ENotas::VerificaEmissao() {
    return fiscal::NFCeSemMovimento(idVenda);
}

std::optional<TfrmNotaFiscalConsumidor_ENotas::Linha>
TfrmNotaFiscalConsumidor_ENotas::selecionada() const {
    QTreeWidgetItem* it = lsvEmissoes->currentItem();
    if (!it || !it->isSelected()) return std::nullopt;
    Linha l;
    l.idNFC = it->data(colVenda, Qt::UserRole).toInt();
    l.idSituacao = it->data(colStatus, Qt::UserRole).toInt();
    l.cdNFC = it->text(colNumero);
    l.cdSerie = it->text(colSerie);
    l.empresa = it->text(colEmpresa).trimmed();
    l.dsIDNota = it->text(colIdNota).trimmed();
    return l;
}

void TfrmNotaFiscalConsumidor_ENotas::aguardando(QPushButton* b,
                                                 const std::function<void()>& acao) {
    const QString antes = b->text();
    b->setText(QStringLiteral("Aguarde..."));
    repaint();
    try {
        acao();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    b->setText(antes);
}

bool TfrmNotaFiscalConsumidor_ENotas::empresaDefinida(const Linha& l) {
    if (!l.empresa.isEmpty()) return true;
    Local->MSG_OK(MsgEmpresa, true);
    return false;
}

std::optional<QString> TfrmNotaFiscalConsumidor_ENotas::justificativa(const QString& titulo,
                                                                      const QString& prompt,
                                                                      const QString& cancelado) {
    InputRequest r;
    r.title = titulo;
    r.prompt = prompt;
    for (;;) {
        const std::optional<QString> texto = DialogSeam::input(r);
        if (!texto) {
            Local->MSG_OK(cancelado);
            return std::nullopt;
        }
        const QString t = texto->trimmed();
        if (t.size() >= MinimoJustificativa && t.size() <= MaximoJustificativa) return t;
        Local->MSG_OK(QStringLiteral("A justificativa deve ter de %1 a %2 caracteres.")
                              .arg(MinimoJustificativa)
                              .arg(MaximoJustificativa),
                      true);
        r.initial = t;
    }
}

void TfrmNotaFiscalConsumidor_ENotas::btnGerarClick() {
    if (lsvEmissoes->topLevelItemCount() > 0 && fiscal::NFCePendente(idVenda)) {
        Local->MSG_OK(QStringLiteral("Existe uma NFCe pendente de envio!"), true);
        return;
    }
    if (fiscal::GeraNFCe(idVenda, idLoja))
        PreencheLista();
    else
        Local->MSG_OK(QStringLiteral("Erro ao gerar NFCe"));
}

void TfrmNotaFiscalConsumidor_ENotas::btnEnviarClick() {
    const auto l = selecionada();
    if (!l) {
        Local->MSG_OK(QStringLiteral("Selecione uma venda na lista."), true);
        return;
    }
    if (l->idSituacao != 0) {
        Local->MSG_OK(QStringLiteral("ERRO: Só é possível enviar NFCe com a situação 'PENDENTE'!"),
                      true);
        return;
    }
    if (!empresaDefinida(*l)) return;
    aguardando(btnEnviar, [&] {
        const QString id = enotas::NovoIdDocumento(*DM->ADOConnection1, QStringLiteral("NFCe-"));
        if (id.isEmpty()) {
            Local->MSG_OK(QStringLiteral("Erro ao gerar o ID do cupom fiscal."), true);
            return;
        }
        enotas::TNFCe nfce(DM->ADOConnection1, Config);
        nfce.EnviarNFCe(id, l->idNFC, false, l->empresa);
    });
    PreencheLista();
}

// The selected row, when the gateway holds it (only such a row can be asked
// about or printed) and its company is set; otherwise the reason is shown.
std::optional<TfrmNotaFiscalConsumidor_ENotas::Linha>
TfrmNotaFiscalConsumidor_ENotas::linhaNaGateway() {
    const auto l = selecionada();
    if (!l) {
        Local->MSG_OK(QStringLiteral("Selecione uma linha na lista."), true);
        return std::nullopt;
    }
    if (l->dsIDNota.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não é possivel consultar notas 'PENDENTES'!"));
        return std::nullopt;
    }
    if (!empresaDefinida(*l)) return std::nullopt;
    return l;
}

void TfrmNotaFiscalConsumidor_ENotas::btnConsultarClick() {
    const auto l = linhaNaGateway();
    if (!l) return;
    aguardando(btnConsultar, [&] {
        enotas::TNFCe nfce(DM->ADOConnection1, Config);
        QString danfe;
        nfce.ConsultarNota(l->dsIDNota, l->idNFC, false, l->empresa, danfe);
    });
    PreencheLista();
}

void TfrmNotaFiscalConsumidor_ENotas::btnImprimirClick() {
    const auto l = linhaNaGateway();
    if (!l) return;
    aguardando(btnImprimir, [&] {
        enotas::TNFCe nfce(DM->ADOConnection1, Config);
        QString danfe;
        const QString status = nfce.ConsultarNota(l->dsIDNota, l->idNFC, false, l->empresa, danfe);
        if (!status.isEmpty() && !danfe.isEmpty()) QDesktopServices::openUrl(QUrl(danfe));
    });
    PreencheLista();
}

void TfrmNotaFiscalConsumidor_ENotas::btnCancelarClick() {
    const auto l = selecionada();
    if (!l) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (!empresaDefinida(*l)) return;
    if (l->idSituacao != 1) {
        Local->MSG_OK(QStringLiteral("Só é possível canCelar NFCe com a situação 'AUTORIZADA'!"));
        return;
    }
    // The dialog holds the time limit and the justification's length; the
    // gateway takes no justification.
    TfrmCancelaInutilizaNFC dlg(this);
    dlg.ChaveID = l->idNFC;
    if (Local->ShowModal(dlg) != mrOk) {
        Local->MSG_OK(QStringLiteral("Operação cancelada pelo usuário!"));
        return;
    }
    aguardando(btnCancelar, [&] {
        enotas::TNFCe nfce(DM->ADOConnection1, Config);
        if (!nfce.CancelarNota(l->dsIDNota, l->idNFC, false, l->empresa))
            Local->MSG_OK(QStringLiteral("Erro ao cancelar!"));
    });
    PreencheLista();
}

void TfrmNotaFiscalConsumidor_ENotas::btnInutilizarClick() {
    const auto l = selecionada();
    if (!l) {
        Local->MSG_OK(QStringLiteral("Selecione a nota para inutilizar a numeração"), true);
        return;
    }
    if (l->idSituacao != 5) {
        Local->MSG_OK(QStringLiteral("Só é possível inutilizar notas rejeitadas!"));
        return;
    }
    if (!empresaDefinida(*l)) return;
    if (l->cdNFC.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("A nota rejeitada não tem número a inutilizar."), true);
        return;
    }
    const auto texto = justificativa(QStringLiteral("Justificativa"),
                                     QStringLiteral("Digite a justificativa:"),
                                     QStringLiteral("É obrigatório digitar uma justificativa."));
    if (!texto) return;
    aguardando(btnInutilizar, [&] {
        // A void is a document of its own at the gateway, with its own id.
        const QString id = enotas::NovoIdInutilizacaoNFCe(*DM->ADOConnection1);
        if (id.isEmpty()) {
            Local->MSG_OK(QStringLiteral("Erro ao gerar o ID do cupom fiscal."), true);
            return;
        }
        enotas::TNFCe nfce(DM->ADOConnection1, Config);
        nfce.InutilizarNumeracaoNFCe(id, l->cdSerie, l->cdNFC, l->cdNFC, *texto, false, l->empresa);
    });
    PreencheLista();
}

// The "Faturamento" tab of the sale: its invoices with their payment state,
// deletion of unpaid invoices, the boletos of the boleto method, and the
// fiscal menu of the shop's route (coupon, NFC-e, reprint, cancel) with the
// sale's stock movement after an issue.
//
// Outside calls (boleto cancel, fiscal peers) never run inside a transaction
// of this form: what they decide is recorded afterwards in one transaction.
#include "GeraFaturas.h"
#include "LinhaVenda.h"
#include "ufrmSimulaVenda.h"
#include "ufrmVendaProdutos.h"
#include "core/Boletos.h"
#include "core/DM.h"
#include "core/FiscalVenda.h"
#include "core/Local.h"
#include "platform/db/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "core/Movimentos.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using linhavenda::Numero;

namespace {

enum ColunaFatura { colReferencia, colVencimento, colValor, colForma, colNossoNumero, colPagamento, colPago, colUsuario, colLojaBaixa };

const QString MsgNaoFaturar = QStringLiteral("Você não pode faturar essa venda!");
const QString MsgSemEndereco = QStringLiteral("Endereço não informado!");
const QString MsgTemNFe = QStringLiteral("Foi Gerado uma Nota Fiscal Para Essa Venda!");
const QString MsgSemFaturas = QStringLiteral("Impossível continuar!\r\rAs faturas ainda não foram lançadas!");
const QString MsgSemCupom = QStringLiteral("O Cupom Fiscal para essa venda ainda não foi emitido!");

// The shop's setting that lets the fiscal-manager route issue NFC-e.
bool lojaEmiteNFCeManager(int idLoja) {
    return Local->Volte(QStringLiteral("SELECT flNFCeManager FROM tbgLoja WHERE idLoja = :l"), QStringLiteral("flNFCeManager"),
                        Binds{{QStringLiteral("l"), idLoja}}, 0)
               .toInt() != 0;
}

} // namespace

void TfrmVendaProdutos::montaFaturamento() {
    auto* lay = new QVBoxLayout(tbsFaturamento);
    auto* barra = new QToolBar(tbsFaturamento);
    barra->setObjectName(QStringLiteral("tlbFaturamento"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto botao = [&](const char* nome, const QString& texto, int tag) {
        auto* b = new QToolButton(barra);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Local->setTag(b, tag);
        barra->addWidget(b);
        return b;
    };
    tbtGerarFaturas = botao("tbtGerarFaturas", QStringLiteral("Gerar Faturas"), Faturamento::OpGerarFaturas);
    tbtExcluirFaturas = botao("tbtExcluirFaturas", QStringLiteral("Excluir"), OpExcluirFaturas);
    tbtBoleto = botao("tbtBoleto", QStringLiteral("Boleto"), 0);
    tbtBoleto->setPopupMode(QToolButton::InstantPopup);
    auto* menuBoleto = new QMenu(tbtBoleto);
    mniGerarBoleto = menuBoleto->addAction(QStringLiteral("Gerar Boleto"));
    mniGerarBoleto->setObjectName(QStringLiteral("mniGerarBoleto"));
    Local->setTag(mniGerarBoleto, OpGerarBoleto);
    mniCancelarBoleto = menuBoleto->addAction(QStringLiteral("Cancelar Boleto"));
    mniCancelarBoleto->setObjectName(QStringLiteral("mniCancelarBoleto"));
    Local->setTag(mniCancelarBoleto, OpCancelarBoleto);
    tbtBoleto->setMenu(menuBoleto);
    tbtImprimirBoleto = botao("tbtImprimirBoleto", QStringLiteral(" Imprimir Boleto"), OpImprimirBoleto);
    tbtEmissaoFiscal = botao("tbtEmissaoFiscal", QStringLiteral("Emissão Fiscal"), 0);
    tbtEmissaoFiscal->setPopupMode(QToolButton::InstantPopup);

    auto menuFiscal = [this](const char* nome, bool eNotas) {
        auto* m = new QMenu(tbtEmissaoFiscal);
        m->setObjectName(QLatin1String(nome));
        auto item = [&](const char* objeto, const QString& texto, int tag, std::function<void()> acao) {
            QAction* a = m->addAction(texto);
            a->setObjectName(QLatin1String(objeto) + (eNotas ? QStringLiteral("_ENotas") : QString()));
            Local->setTag(a, tag);
            connect(a, &QAction::triggered, this, [this, acao] { Evento(acao); });
        };
        item("mniEmitirCupom", QStringLiteral("Emitir Cupom Fiscal"), OpEmitirCupom, [this, eNotas] { EmitirCupomClick(eNotas); });
        item("mniImprimirCupom", QStringLiteral("Imprimir Cupom Fiscal"), 0, [this, eNotas] { ImprimirCupomClick(eNotas); });
        item("mniCancelarCupom", QStringLiteral("Cancelar Cupom Fiscal"), 0, [this, eNotas] { CancelarCupomClick(eNotas); });
        item("mniNotaConsumidor", QStringLiteral("Nota Fiscal do Consumidor"), OpNotaConsumidor,
             [this, eNotas] { NotaConsumidorClick(eNotas); });
        return m;
    };
    popEmissao = menuFiscal("popEmissao", false);
    popEmissao_ENotas = menuFiscal("popEmissao_ENotas", true);
    tbtEmissaoFiscal->setMenu(popEmissao);
    lay->addWidget(barra);

    lsvFaturas = new QTreeWidget(tbsFaturamento);
    lsvFaturas->setObjectName(QStringLiteral("lsvFaturas"));
    lsvFaturas->setRootIsDecorated(false);
    lsvFaturas->setHeaderLabels({QStringLiteral("Referência"), QStringLiteral("Vencimento"), QStringLiteral("Vl. Fatura"),
                                 QStringLiteral("Forma de Pagamento"), QStringLiteral("Nosso Número"), QStringLiteral("Pagamento"),
                                 QStringLiteral("Vl. Pago"), QStringLiteral("Usuário"), QStringLiteral("Loja da Baixa")});
    lay->addWidget(lsvFaturas, 1);

    mniGerarMovimentos = popOpcoes->addAction(QStringLiteral("Gerar Movimentos"));
    mniGerarMovimentos->setObjectName(QStringLiteral("mniGerarMovimentos"));
    Local->setTag(mniGerarMovimentos, OpGerarMovimentos);
    mniEnviarCFEmail = popOpcoes->addAction(QStringLiteral("Enviar CF (Email)"));
    mniEnviarCFEmail->setObjectName(QStringLiteral("mniEnviarCFEmail"));
    mniEnviarCFEmail->setVisible(false);

    connect(tbtGerarFaturas, &QToolButton::clicked, this, [this] { Evento([this] { btnGerarCarneClick(); MontaFaturas(); }); });
    connect(tbtExcluirFaturas, &QToolButton::clicked, this, [this] { Evento([this] { tbtExcluirFaturasClick(); }); });
    connect(mniGerarBoleto, &QAction::triggered, this, [this] { Evento([this] { mniGerarBoletoClick(); }); });
    connect(mniCancelarBoleto, &QAction::triggered, this, [this] { Evento([this] { mniCancelarBoletoClick(); }); });
    connect(tbtImprimirBoleto, &QToolButton::clicked, this, [this] { Evento([this] { tbtImprimirBoletoClick(); }); });
    connect(mniGerarMovimentos, &QAction::triggered, this, [this] { Evento([this] { mniGerarMovimentosClick(); }); });
    connect(mniEnviarCFEmail, &QAction::triggered, this, [this] { Evento([this] { mniEnviarCFEmailClick(); }); });
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] {
        if (pgcDados->currentWidget() == tbsFaturamento && TemRegistros()) MontaFaturas();
    });
}

void TfrmVendaProdutos::MontaMenuFiscal() {
    const bool eNotas = TemRegistros() && QRY->FieldByName(QStringLiteral("flENotas")).AsBoolean();
    tbtEmissaoFiscal->setMenu(eNotas ? popEmissao_ENotas : popEmissao);
}

void TfrmVendaProdutos::MontaFaturas() {
    lsvFaturas->clear();
    if (ChaveID <= 0) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
        "SELECT F.idVenda, F.idFatura, F.cdReferencia, F.vlFatura, F.dtVencimento, F.dtPago, F.vlPago, FP.idTipoVenda, "
        "F.idFormaPagamento, CASE WHEN F.vlPago = 0 THEN 'DISPENSADA' ELSE FP.dsFormaPagamento END AS dsFormaPagamento, "
        "U.NomeEUsuario, L.nmLoja, UB.idBoleto, B.nnNossoNumero, BA.nmBanco "
        "FROM tbgFatura F "
        "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
        "LEFT JOIN vwUltimoBoleto UB ON UB.idFatura = F.idFatura "
        "LEFT JOIN finBoleto B ON B.idBoleto = UB.idBoleto "
        "LEFT JOIN finBanco BA ON BA.idBanco = B.idBanco "
        "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
        "LEFT JOIN tbgLoja L ON L.idLoja = F.idLojaBaixa "
        "WHERE F.idVenda = :v AND F.flExcluida = 0 ORDER BY F.dtVencimento, F.idFatura"));
    q.ParamByName(QStringLiteral("v")).Value = ChaveID;
    Local->AbreConexao(q);
    const QDate hoje = Local->dtServidor.date();
    auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
    for (; !q.Eof(); q.Next()) {
        const QDate vencimento = campo("dtVencimento").AsDate();
        const bool paga = !campo("vlPago").IsNull();
        QString nosso;
        if (!campo("nnNossoNumero").IsNull()) {
            nosso = campo("nnNossoNumero").AsString();
            if (!campo("nmBanco").AsString().trimmed().isEmpty()) nosso += QStringLiteral(" - ") + campo("nmBanco").AsString().trimmed();
        }
        auto* it = new QTreeWidgetItem(lsvFaturas);
        it->setText(colReferencia, campo("cdReferencia").AsString());
        it->setText(colVencimento, vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        it->setText(colValor, Numero(campo("vlFatura").AsCurrency().toDouble()));
        it->setData(colValor, Qt::UserRole, campo("idFormaPagamento").AsInteger());
        it->setText(colForma, campo("dsFormaPagamento").AsString());
        it->setData(colForma, Qt::UserRole, campo("idTipoVenda").AsInteger());
        it->setText(colNossoNumero, nosso);
        it->setData(colNossoNumero, Qt::UserRole, campo("idBoleto").IsNull() || campo("nnNossoNumero").IsNull() ? 0 : campo("idBoleto").AsInteger());
        it->setText(colPagamento, campo("dtPago").IsNull() ? QString() : campo("dtPago").AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        it->setText(colPago, paga ? Numero(campo("vlPago").AsCurrency().toDouble()) : QString());
        it->setText(colUsuario, campo("NomeEUsuario").AsString());
        it->setText(colLojaBaixa, campo("nmLoja").AsString());
        it->setData(colReferencia, Qt::UserRole, campo("idFatura").AsInteger());
        it->setData(colPagamento, Qt::UserRole, paga);
        it->setData(colVencimento, Qt::UserRole, vencimento);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(colReferencia, Qt::Unchecked);
        QColor cor;
        if (paga && campo("vlPago").AsCurrency() == Currency()) cor = QColor(112, 112, 112);
        else if (!paga && vencimento < hoje) cor = Qt::red;
        else if (!paga && vencimento == hoje) cor = QColor(218, 175, 3);
        if (cor.isValid())
            for (int c = 0; c < lsvFaturas->columnCount(); ++c) it->setForeground(c, cor);
    }
}

int TfrmVendaProdutos::FaturaSelecionada() const {
    const QTreeWidgetItem* it = lsvFaturas->currentItem();
    return it && it->isSelected() ? it->data(colReferencia, Qt::UserRole).toInt() : 0;
}

QList<TfrmVendaProdutos::FaturaMarcada> TfrmVendaProdutos::faturasMarcadas() const {
    QList<FaturaMarcada> r;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(colReferencia) != Qt::Checked) continue;
        r.append({it->data(colReferencia, Qt::UserRole).toInt(), it->data(colPagamento, Qt::UserRole).toBool(),
                  it->data(colNossoNumero, Qt::UserRole).toInt(), it->data(colValor, Qt::UserRole).toInt(),
                  it->data(colVencimento, Qt::UserRole).toDate()});
    }
    return r;
}

void TfrmVendaProdutos::tbtExcluirFaturasClick() {
    if (!ExigeRegistro()) return;
    if (!Local->PossuiOperacao(OpExcluirFaturas)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para excluir faturas."), true);
        return;
    }
    if (!flCorrecaoSolicitacao && CupomVenda(ChaveID) != 0) {
        Local->MSG_OK(QStringLiteral("Impossível excluír!\r\rO cupom para esta venda já foi emitido."), true);
        return;
    }
    for (const FaturaMarcada& f : faturasMarcadas())
        if (f.paga) {
            Local->MSG_OK(QStringLiteral("Existe uma ou mais faturas que já foram pagas. Realize o estorno antes de excluir!"));
            return;
        }
    ExcluiFaturas();
}

void TfrmVendaProdutos::ExcluiFaturas() {
    const QList<FaturaMarcada> marcadas = faturasMarcadas();
    if (marcadas.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhuma fatura selecionada."));
        return;
    }
    // The bank is told first, one boleto at a time; a refusal has been shown
    // and keeps every instalment (the ones already cancelled show no boleto).
    bool boletosCancelados = true;
    for (const FaturaMarcada& f : marcadas) {
        if (f.idBoleto > 0 && !IBoletos::Servico().CancelaBoleto(f.idBoleto)) {
            boletosCancelados = false;
            break;
        }
    }
    if (boletosCancelados) {
        try {
            db::TransactionGuard tx(*DM->ADOConnection1);
            for (const FaturaMarcada& f : marcadas) {
                db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDtbgFatura3"));
                sp.ParamByName(QStringLiteral("@idFatura")).Value = f.idFatura;
                sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin;
                sp.ExecProc();
                sp.ExigeSucesso(QStringLiteral("A fatura já foi paga ou excluída por outra estação."));
            }
            GravaEvento(QStringLiteral("Faturas Excluidas com Sucesso!"), ChaveID, Local->idUsuario, 5);
            tx.Commit();
            Local->MSG_OK(QStringLiteral("Faturas excluidas com sucesso"));
        } catch (const std::exception& e) {
            Local->MSG_OK(QStringLiteral("Erro ao excluir faturas:") + QString::fromUtf8(e.what()), true);
        }
    }
    MontaFaturas();
    VerificaBotoes();
    if (!TemFaturas(ChaveID)) {
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(QStringLiteral("UPDATE tbgVendaFormaPagamento SET flGeradoParcela = 0 WHERE idVenda = :v"));
        q.ParamByName(QStringLiteral("v")).Value = ChaveID;
        Local->ExecutaComando(q);
    }
}

void TfrmVendaProdutos::mniGerarBoletoClick() {
    if (!ExigeRegistro()) return;
    const int loja = lojaDaVenda();
    if (Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM vwContaBancariaLoja WHERE idLojaConta = :l"), QStringLiteral("qt"),
                     Binds{{QStringLiteral("l"), loja}}, 0)
            .toInt() == 0) {
        Local->MSG_OK(QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto"), true);
        return;
    }
    if (!Local->VerificarCEP(QRY->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed(), true)) return;
    if (!Local->VerificaCPF_CNPJ(QRY->FieldByName(QStringLiteral("cdCPFCNPJ")).AsString().trimmed(),
                                 QRY->FieldByName(QStringLiteral("flPessoaFisica")).AsBoolean()))
        return;
    const QList<FaturaMarcada> marcadas = faturasMarcadas();
    QDate primeiro;
    for (const FaturaMarcada& f : marcadas) {
        if (f.idBoleto > 0) {
            Local->MSG_OK(QStringLiteral("Já existe boleto lançado para alguma fatura selecionada. Você deve Cancelar o boleto "
                                         "existente para poder gerar um novo."),
                          true);
            return;
        }
        if (f.idFormaPagamento != FormaBoleto) {
            Local->MSG_OK(QStringLiteral("Boleto é permitido apenas para forma de pagamento 'BOLETO'."), true);
            return;
        }
        if (!primeiro.isValid() || f.dtVencimento < primeiro) primeiro = f.dtVencimento;
    }
    // Due today is still payable at any hour; the server's clock is asked now.
    if (!primeiro.isValid() || QDateTime(primeiro, QTime(0, 0)).addDays(1) < Local->DataServidor()) {
        Local->MSG_OK(QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!"), true);
        return;
    }
    bool gerados = true;
    for (const FaturaMarcada& f : marcadas) {
        QString erro;
        if (!IBoletos::Servico().GeraBoleto(f.idFatura, erro)) {
            Local->MSG_OK(QStringLiteral("Erro ao gerar boleto!") + (erro.isEmpty() ? QString() : QStringLiteral("\r\r") + erro), true);
            gerados = false;
            break;
        }
    }
    if (gerados) {
        Local->MSG_OK(QStringLiteral("Boletos Gerados com Sucesso!"), true);
        InsereEvento(QStringLiteral("GERADO BOLETO"), ChaveID, Local->idUsuario, 2);
    }
    MontaFaturas();
}

void TfrmVendaProdutos::mniCancelarBoletoClick() {
    if (!ExigeRegistro()) return;
    QList<int> boletos;
    for (const FaturaMarcada& f : faturasMarcadas())
        if (f.idBoleto > 0) boletos << f.idBoleto;
    if (boletos.isEmpty()) {
        Local->MSG_OK(QStringLiteral("ERRO: Selecione os boletos que serão cancelados."), true);
        return;
    }
    int cancelados = 0;
    for (int b : boletos) {
        if (!IBoletos::Servico().CancelaBoleto(b)) break; // already shown
        ++cancelados;
    }
    if (cancelados > 0) {
        if (cancelados == boletos.size()) Local->MSG_OK(QStringLiteral("Operação realizada com sucesso!"));
        InsereEvento(QStringLiteral("BOLETO CANCELADO"), ChaveID, Local->idUsuario, 2);
    }
    MontaFaturas();
}

void TfrmVendaProdutos::tbtImprimirBoletoClick() {
    if (!ExigeRegistro()) return;
    const QList<FaturaMarcada> marcadas = faturasMarcadas();
    QList<int> ids;
    for (const FaturaMarcada& f : marcadas) {
        if (f.idBoleto <= 0) {
            Local->MSG_OK(QStringLiteral("Selecione somente faturas que possuem boletos associados!"), true);
            return;
        }
        ids << f.idFatura;
    }
    if (ids.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione As Faturas Para Impressão!"), true);
        lsvFaturas->setFocus();
        return;
    }
    IBoletos::Servico().ImprimeBoleto(ids, false, true);
}

// ------------------------------------------------------------------ fiscal

QString TfrmVendaProdutos::empresaENotas(int idLoja) {
    return Local->Volte(QStringLiteral("SELECT dsIdEmpresaENotas FROM tbgLoja WHERE idLoja = :l"), QStringLiteral("dsIdEmpresaENotas"),
                        Binds{{QStringLiteral("l"), idLoja}}, QString())
        .toString()
        .trimmed();
}

QString TfrmVendaProdutos::emailCliente() {
    return (QRY->FieldByName(QStringLiteral("flPessoaFisica")).AsBoolean() ? edtEmail : edtEmailPJ)->text().trimmed();
}

void TfrmVendaProdutos::EmitirCupomClick(bool eNotas) {
    if (!ExigeRegistro()) return;
    const int loja = QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
    const bool semEndereco = QRY->FieldByName(QStringLiteral("idLogradouro")).IsNull() ||
                             QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger() <= 0;
    const bool temNFe = !QRY->FieldByName(QStringLiteral("idNFe")).IsNull() && QRY->FieldByName(QStringLiteral("idNFe")).AsInteger() > 0;
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas) {
        if (loja != Local->idLoja) return void(Local->MSG_OK(MsgNaoFaturar, true));
        if (semEndereco) return void(Local->MSG_OK(MsgSemEndereco, true));
        if (fiscal.CupomVenda(false, ChaveID) >= 1) return void(Local->MSG_OK(QStringLiteral("O CFe dessa venda já foi emitido!"), true));
        if (const QString falha = fiscal.AgenteSemResposta(); !falha.isEmpty())
            return void(Local->MSG_OK(QStringLiteral("Verifique se o Never Stop está em execução!\r\r") + falha, true));
        if (temNFe) return void(Local->MSG_OK(MsgTemNFe, true));
        if (!TemFaturas(ChaveID)) return void(Local->MSG_OK(MsgSemFaturas, true));
    } else {
        if (loja != Local->idLoja) return void(Local->MSG_OK(MsgNaoFaturar));
        if (semEndereco) return void(Local->MSG_OK(MsgSemEndereco, true));
        if (temNFe) return void(Local->MSG_OK(MsgTemNFe, true));
        if (fiscal.CupomVenda(true, ChaveID) > 0)
            return void(Local->MSG_OK(QStringLiteral("O Cupom Fiscal desta venda já foi emitido!"), true));
        if (!TemFaturas(ChaveID)) return void(Local->MSG_OK(MsgSemFaturas));
    }
    std::unique_ptr<TfrmSimulaVenda> f;
    if (eNotas) f = std::make_unique<TfrmSimulaVenda_ENotas>(this);
    else f = std::make_unique<TfrmSimulaVenda>(this);
    f->Valor = TotalVenda();
    f->idVenda = ChaveID;
    f->dtVenda = dedtVenda->date();
    f->UsuarioVenda = QRY->FieldByName(QStringLiteral("idUsuario")).AsInteger();
    f->LojaVenda = loja;
    f->qtProdutos = lsvProdutos->topLevelItemCount();
    f->flFaturado = true;
    if (eNotas) static_cast<TfrmSimulaVenda_ENotas*>(f.get())->dsIdEmpresaENotas = empresaENotas(loja);
    if (Local->ShowModal(*f) == mrOk) aposEmissao(QStringLiteral("Cupom fiscal emitido com sucesso"));
}

void TfrmVendaProdutos::aposEmissao(const QString& evento) {
    // The coupon exists at the peer by now; the movement and the event are
    // one unit of their own, which the user can redo with "Gerar Movimentos".
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        GravaMovimento();
        GravaEvento(evento, ChaveID, Local->idUsuario, 6);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    VerificaBotoes();
    MontaFaturas();
}

void TfrmVendaProdutos::NotaConsumidorClick(bool eNotas) {
    if (!ExigeRegistro()) return;
    const int loja = QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
    const bool semEndereco = QRY->FieldByName(QStringLiteral("idLogradouro")).IsNull() ||
                             QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger() <= 0;
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas) {
        if (!lojaEmiteNFCeManager(loja)) return void(Local->MSG_OK(MsgNaoFaturar));
        if (semEndereco) return void(Local->MSG_OK(MsgSemEndereco, true));
        if (fiscal.CupomVenda(false, ChaveID) != 0) return void(Local->MSG_OK(QStringLiteral("O CFe dessa venda já foi emitido!"), true));
        if (!TemFaturas(ChaveID)) return void(Local->MSG_OK(MsgSemFaturas));
    } else {
        if (loja != Local->idLoja) return void(Local->MSG_OK(MsgNaoFaturar));
        if (semEndereco) return void(Local->MSG_OK(MsgSemEndereco, true));
        if (!TemFaturas(ChaveID)) return void(Local->MSG_OK(MsgSemFaturas));
    }
    if (fiscal.NotaFiscalConsumidor(eNotas, ChaveID, loja)) aposEmissao(QStringLiteral("Nota fiscal do consumidor emitida com sucesso"));
}

QString TfrmVendaProdutos::ArquivoCupomENotas(int idVenda) {
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (pasta.isEmpty()) pasta = QCoreApplication::applicationDirPath();
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QString::number(idVenda) + QStringLiteral(".pdf"));
}

void TfrmVendaProdutos::ImprimirCupomClick(bool eNotas) {
    if (!ExigeRegistro()) return;
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas) {
        if (!QRY->FieldByName(QStringLiteral("idNFe")).IsNull() && QRY->FieldByName(QStringLiteral("idNFe")).AsInteger() > 0)
            return void(Local->MSG_OK(MsgTemNFe, true));
        if (fiscal.CupomVenda(false, ChaveID) == 0) return void(Local->MSG_OK(MsgSemCupom, true));
        if (fiscal.ImprimeCupom(ChaveID)) InsereEvento(QStringLiteral("Cupom fiscal reimpresso"), ChaveID, Local->idUsuario, 8);
        return;
    }
    const int cupom = fiscal.CupomVenda(true, ChaveID);
    if (cupom == 0) return void(Local->MSG_OK(MsgSemCupom, true));
    const QString idNota = Local->Volte(QStringLiteral("SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                                        QStringLiteral("dsIDNota"), Binds{{QStringLiteral("c"), cupom}}, QString())
                               .toString()
                               .trimmed();
    if (idNota.isEmpty())
        return void(Local->MSG_OK(QStringLiteral("Não é possível imprimir este Cupom Fiscal pois ele não foi emitido pelo eNotas."), true));
    const QString url = fiscal.UrlCupomENotas(idNota, empresaENotas(QRY->FieldByName(QStringLiteral("idLoja")).AsInteger()));
    if (url.isEmpty()) return void(Local->MSG_OK(QStringLiteral("ERRO: Não foi retornada a url do cupom para impressão."), true));
    const QString arquivo = ArquivoCupomENotas(ChaveID);
    if (!fiscal.BaixaCupomENotas(url, arquivo))
        return void(Local->MSG_OK(QStringLiteral("ERRO: não foi possível baixar o pdf para imprimir."), true));
    if (!QFileInfo::exists(arquivo)) return void(Local->MSG_OK(QStringLiteral("ERRO: O arquivo não existe: ") + arquivo, true));
    if (!fiscal.ImprimePdf(arquivo)) return;
    InsereEvento(QStringLiteral("Cupom fiscal reimpresso"), ChaveID, Local->idUsuario, 8);
}

void TfrmVendaProdutos::CancelarCupomClick(bool eNotas) {
    if (!ExigeRegistro()) return;
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (!eNotas && !QRY->FieldByName(QStringLiteral("idNFe")).IsNull() && QRY->FieldByName(QStringLiteral("idNFe")).AsInteger() > 0)
        return void(Local->MSG_OK(MsgTemNFe, true));
    const int cupom = fiscal.CupomVenda(eNotas, ChaveID);
    if (cupom == 0) return void(Local->MSG_OK(MsgSemCupom, true));
    IFiscalVenda::Cancelamento c;
    c.idCupomFiscal = cupom;
    c.idVenda = ChaveID;
    c.dsEmail = emailCliente();
    if (eNotas) {
        // The gateway id is the one the coupon writer stores.
        c.dsIDNota = Local->Volte(QStringLiteral("SELECT dsIDNota FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                                  QStringLiteral("dsIDNota"), Binds{{QStringLiteral("c"), cupom}}, QString())
                         .toString()
                         .trimmed();
        if (c.dsIDNota.isEmpty())
            return void(Local->MSG_OK(QStringLiteral("Não é possível cancelar este Cupom Fiscal pois ele não foi emitido pelo eNotas."), true));
        c.dsIdEmpresaENotas = empresaENotas(QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    }
    if (!fiscal.CancelaCupom(eNotas, c)) return;
    InsereEvento(QStringLiteral("Cupom fiscal cancelado com sucesso"), ChaveID, Local->idUsuario, 7);
    MontaFaturas();
    if (!faturasMarcadas().isEmpty()) ExcluiFaturas();
    VerificaBotoes();
}

// ------------------------------------------------------------------ stock

void TfrmVendaProdutos::GravaMovimento() {
    const int loja = lojaDaVenda();
    const QString cdVenda = Local->Volte(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"), QStringLiteral("cdVenda"),
                                         Binds{{QStringLiteral("v"), ChaveID}}, QString())
                                .toString();
    db::TransactionGuard tx(*DM->ADOConnection1);
    // The lines written with the sale already took their units out of the
    // shop; they are untied and their movement undone before the new one
    // takes them again, so the stock leaves once.
    db::Query solta(DM->ADOConnection1);
    solta.SQL.setText(QStringLiteral("UPDATE tbgVendaProduto SET idMovimentoProduto = NULL WHERE idVenda = :v"));
    solta.ParamByName(QStringLiteral("v")).Value = ChaveID;
    solta.ExecSQL();
    movimentos::DesfazVenda(*DM->ADOConnection1, Local->idUsuario, ChaveID);

    movimentos::Movimento mov;
    mov.idVenda = ChaveID;
    mov.idLoja = loja;
    mov.idCFOP = CFOPVenda;
    mov.descricao = QStringLiteral("Venda de produtos Nº ") + cdVenda;
    mov.idTipo = MovimentoVenda;
    mov.valor = TotalVenda();
    const QList<int> ordem = LinhasNaOrdemDoEstoque();
    for (int chave : ordem) {
        const auto it = ProdutosVenda.constFind(chave);
        mov.linhas << movimentos::Linha{it->produto.idProduto, it->qtVenda, ValorUnitario::fromCurrency(it->vlVenda)};
    }
    const movimentos::Gravado gravado = movimentos::Grava(*DM->ADOConnection1, Local->idUsuario, mov);
    for (qsizetype i = 0; i < ordem.size(); ++i) {
        db::Query liga(DM->ADOConnection1);
        liga.SQL.setText(QStringLiteral("UPDATE tbgVendaProduto SET idMovimentoProduto = :mp WHERE idVendaProduto = :id AND idVenda = :v"));
        liga.ParamByName(QStringLiteral("mp")).Value = gravado.idsLinhas.at(i);
        liga.ParamByName(QStringLiteral("id")).Value = ordem.at(i);
        liga.ParamByName(QStringLiteral("v")).Value = ChaveID;
        // A line removed meanwhile on another workstation: nothing of the movement stays.
        if (liga.ExecSQL() != 1) throw ivelo::Exception(QStringLiteral("Os produtos da venda mudaram. Abra a venda novamente."));
    }
    tx.Commit();
}

void TfrmVendaProdutos::mniGerarMovimentosClick() {
    if (!ExigeRegistro()) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
        "SELECT VP.idVendaProduto, VP.idMovimentoProduto, M.idMovimento "
        "FROM tbgVendaProduto VP LEFT JOIN estMovimentoProduto MP ON MP.idMovimentoProduto = VP.idMovimentoProduto "
        "LEFT JOIN estMovimento M ON M.idMovimento = MP.idMovimento WHERE VP.idVenda = :v"));
    q.ParamByName(QStringLiteral("v")).Value = ChaveID;
    Local->AbreConexao(q);
    int faltando = 0;
    for (; !q.Eof(); q.Next())
        if (q.FieldByName(QStringLiteral("idMovimento")).IsNull()) ++faltando;
    if (faltando == 0) return void(Local->MSG_OK(QStringLiteral("Sem Movimentos Para Ser Gerado!")));
    try {
        MontaProdutos();
        GravaMovimento();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    Local->MSG_OK(QStringLiteral("Foram Inseridos ") + QString::number(faltando) + QStringLiteral(" Com Sucesso!"));
}

void TfrmVendaProdutos::mniEnviarCFEmailClick() {
    if (!ExigeRegistro()) return;
    IFiscalVenda& fiscal = IFiscalVenda::Servico();
    if (fiscal.UltimoCupomVenda(ChaveID).isEmpty()) return void(Local->MSG_OK(MsgSemCupom, true));
    const QString email = emailCliente();
    if (email.isEmpty()) return void(Local->MSG_OK(QStringLiteral("Atualize o email no cadastro do cliente!")));
    // The send has ended (its worker is done) when this returns; the event is
    // written here, on the form's own thread.
    if (fiscal.EnviaCupomEmail(ChaveID, email))
        InsereEvento(QStringLiteral("Cupom fiscal enviado para:") + email, ChaveID, Local->idUsuario, 9);
}

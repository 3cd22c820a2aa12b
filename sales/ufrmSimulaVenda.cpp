#include "ufrmSimulaVenda.h"
#include "GeraFaturas.h"
#include "LinhaVenda.h"
#include "core/CamposCadastro.h"
#include "ufrmAutorizacaoCartao.h"
#include "ufrmInformarMaquineta.h"
#include "core/DM.h"
#include "core/FiscalVenda.h"
#include "core/Local.h"
#include "database/UsuarioConectado.h"
#include "platform/db/Exception.h"
#include "platform/db/Parcelamento.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using linhavenda::Numero;

namespace {

const QString MsgRestante =
        QStringLiteral("Verifique o valor restante e complemente as formas de pagamento!");
const QString MsgExcedente = QStringLiteral("Valor informado ultrapassando o valor da venda");

// The card lines' state and payment code; the code is the integrator's or
// the typed authorisation, kept as the text it is.
const QString SqlFormas = QStringLiteral(
        "SELECT VP.idVendaFormaPagamento, VP.vlParcela, VP.qtParcela, VP.cdAutorizacao, VP.cdNSU, "
        "VP.prcDesconto, VP.dtVencimento, "
        "VP.dtRegistro, VP.vlTaxaMaquineta, VP.flGeradoParcela, FP.idFormaPagamento, "
        "FP.dsFormaPagamento, FP.idTipoVenda, "
        "COALESCE(FP.nnImagem, 3) AS nnImagem, FP.flEmiteCarne, FP.flBaixaAutomatica, 'N/D' AS "
        "nmRede, 'N/D' AS nmBandeira, "
        "EP.idEnvioPagamento, "
        "CASE WHEN FP.idTipoVenda = 2 THEN COALESCE(CAST(EP.cdPagamento AS VARCHAR(50)), "
        "VP.cdAutorizacao, '0') ELSE '1' END AS cdPagamento, "
        "CASE WHEN FP.idTipoVenda = 2 AND COALESCE(TRIM(VP.cdAutorizacao), '') = '' THEN "
        "'PENDENTE' "
        "     WHEN FP.idTipoVenda = 2 THEN 'ENVIADO' ELSE '-' END AS Status, "
        "COALESCE(CAST(RF.cdRetorno AS VARCHAR(50)), '0') AS cdRetorno, "
        "CASE VP.idFormaPagamento WHEN 101 THEN 0 WHEN 1 THEN 1 ELSE 3 END AS Ordem, "
        "CASE WHEN SV.idVenda IS NULL THEN VP.vlParcela ELSE ivelo_mul_div(VP.vlParcela, "
        "SV.prDesconto, 100) END AS vlVenda "
        "FROM tbgVendaFormaPagamento VP "
        "LEFT JOIN segVendaDesconto SV ON SV.idVenda = VP.idVenda "
        "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = VP.idFormaPagamento "
        "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
        "LEFT JOIN fisEnvioPagamento EP ON EP.idEnvioPagamento = (SELECT MAX(E2.idEnvioPagamento) "
        "FROM fisEnvioPagamento E2 "
        "                                                        WHERE E2.idVendaFormaPagamento = "
        "VP.idVendaFormaPagamento) "
        "LEFT JOIN fisRespostaFiscal RF ON RF.idRespostaFiscal = (SELECT MAX(R2.idRespostaFiscal) "
        "FROM fisRespostaFiscal R2 "
        "                                                        WHERE R2.idEnvioPagamento = "
        "EP.idEnvioPagamento) "
        "WHERE VP.idVenda = :v ORDER BY VP.dtVencimento, VP.idVendaFormaPagamento");

} // namespace

TfrmSimulaVenda::TfrmSimulaVenda(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmSimulaVenda"));
    setWindowTitle(QStringLiteral("Simulação de Parcelas"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    flBloqueiaESC = true;
    mensagemSaida = QStringLiteral("Deseja sair sem emitir o Cupom Fiscal?");
    dtServidor = Local->DataServidor();
    auto* lay = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral(" SIMULAÇÃO DE PARCELAMENTO"), this);
    cabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    lay->addWidget(cabecalho);

    auto* corpo = new QHBoxLayout;
    auto* esquerda = new QGridLayout;
    medtDataVenda = new QLineEdit(this);
    medtDataVenda->setObjectName(QStringLiteral("medtDataVenda"));
    medtDataVenda->setReadOnly(true);
    fedtVenda = new TFloatEdt(this);
    fedtVenda->setObjectName(QStringLiteral("fedtVenda"));
    fedtVenda->setEnabled(false);
    fedtRestante = new TFloatEdt(this);
    fedtRestante->setObjectName(QStringLiteral("fedtRestante"));
    fedtRestante->setEnabled(false);
    esquerda->addWidget(new QLabel(QStringLiteral("DATA DA VENDA"), this), 0, 0);
    esquerda->addWidget(medtDataVenda, 1, 0);
    esquerda->addWidget(new QLabel(QStringLiteral("VALOR DA VENDA"), this), 2, 0);
    esquerda->addWidget(fedtVenda, 3, 0);
    esquerda->addWidget(new QLabel(QStringLiteral("VALOR RESTANTE"), this), 4, 0);
    esquerda->addWidget(fedtRestante, 5, 0);
    esquerda->setRowStretch(6, 1);
    corpo->addLayout(esquerda);

    auto* listas = new QVBoxLayout;
    lsvForma = new QTreeWidget(this);
    lsvForma->setObjectName(QStringLiteral("lsvForma"));
    lsvForma->setRootIsDecorated(false);
    lsvForma->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvForma->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvForma->setHeaderLabels(
            {QStringLiteral("Forma"), QStringLiteral("Vencimento"), QStringLiteral("Qt"),
             QStringLiteral("Parcela"), QStringLiteral("Total"), QStringLiteral("Status"),
             QStringLiteral("Núm. Autorização"), QStringLiteral("NSU"), QStringLiteral("Fila"),
             QStringLiteral("Resposta Fiscal"), QString()});
    lsvForma->setColumnHidden(colValorDesconto, true);
    lsvForma->setStyleSheet(QStringLiteral(
            "QTreeWidget::item:selected { background: rgb(25, 118, 210); color: white; }"));
    listas->addWidget(lsvForma, 1);
    lsvParcelas = new QTreeWidget(this);
    lsvParcelas->setObjectName(QStringLiteral("lsvParcelas"));
    lsvParcelas->setRootIsDecorated(false);
    lsvParcelas->setHeaderLabels({QStringLiteral("Referência"), QStringLiteral("Vencimento"),
                                  QStringLiteral("Valor"), QStringLiteral("Forma de pagamento")});
    listas->addWidget(lsvParcelas, 1);
    corpo->addLayout(listas, 1);
    lay->addLayout(corpo, 1);

    auto* botoes = new QHBoxLayout;
    btnEnvio = NovoBotaoAcao(this, "btnEnvio", QStringLiteral(" Enviar Pagamento"));
    btnCancela = NovoBotaoAcao(this, "btnCancela", QStringLiteral(" &Descartar"));
    btnGrava = NovoBotaoAcao(this, "btnGrava", QStringLiteral(" &Finalizar"));
    botoes->addStretch();
    for (QPushButton* b : {btnEnvio, btnCancela, btnGrava}) botoes->addWidget(b);
    lay->addLayout(botoes);
    btnGrava->setEnabled(false);

    qryFormasPagamento = new db::Query(DM->ADOConnection1, this);
    qryFormasPagamento->setObjectName(QStringLiteral("qryFormasPagamento"));
    Liga(btnEnvio, &QPushButton::clicked, [this] { btnEnvioClick(); });
    Liga(btnCancela, &QPushButton::clicked, [this] { btnCancelaClick(); });
    Liga(btnGrava, &QPushButton::clicked, [this] { btnGravaClick(); });
}

TfrmSimulaVenda::~TfrmSimulaVenda() = default;

void TfrmSimulaVenda::FormShow() {
    TfrmSimples::FormShow();
    medtDataVenda->setText(dtVenda.toString(QStringLiteral("dd/MM/yyyy")));
    fedtVenda->setValor(Valor.toDouble());
    MontaFormasPagamento();
    MontaVisualizacaoParcelas();
}

void TfrmSimulaVenda::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        Evento([this] { btnCancelaClick(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

void TfrmSimulaVenda::MontaFormasPagamento() {
    lsvForma->clear();
    qryFormasPagamento->Close();
    qryFormasPagamento->Parameters.Clear();
    qryFormasPagamento->SQL.setText(SqlFormas);
    qryFormasPagamento->ParamByName(QStringLiteral("v")).Value = idVenda;
    Local->AbreConexao(*qryFormasPagamento);
    auto campo = [this](const char* nome) {
        return qryFormasPagamento->FieldByName(QLatin1String(nome));
    };
    m_informado = Currency();
    for (qryFormasPagamento->First(); !qryFormasPagamento->Eof(); qryFormasPagamento->Next()) {
        const int qt = campo("qtParcela").AsInteger();
        const Currency parcela = campo("vlParcela").AsCurrency();
        const Currency total = (parcela * static_cast<int64_t>(qt)).roundedToCents();
        m_informado += total;
        const QString codigo = campo("cdPagamento").AsString().trimmed();
        auto* it = new QTreeWidgetItem(lsvForma);
        it->setText(colForma, QStringLiteral(" ") + campo("dsFormaPagamento").AsString().trimmed());
        it->setText(colVencimento,
                    campo("dtVencimento").AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        it->setData(colVencimento, Qt::UserRole, campo("idTipoVenda").AsInteger());
        it->setText(colQt, QString::number(qt));
        it->setData(colQt, Qt::UserRole, campo("idFormaPagamento").AsInteger());
        it->setText(colParcela, Numero(parcela.toDouble()));
        it->setText(colTotal, Numero(total.toDouble()));
        it->setText(colStatus, campo("Status").AsString());
        it->setData(colStatus, Qt::UserRole, codigo);
        it->setText(colAutorizacao, campo("cdAutorizacao").AsString());
        it->setText(colNSU, campo("cdNSU").AsString());
        it->setText(colFila, codigo);
        it->setText(colResposta, campo("cdRetorno").AsString());
        it->setText(colValorDesconto,
                    Numero((campo("vlVenda").AsCurrency() * static_cast<int64_t>(qt))
                                   .roundedToCents()
                                   .toDouble()));
        it->setData(colValorDesconto, Qt::UserRole,
                    static_cast<qlonglong>(campo("vlVenda").AsCurrency().raw()));
        it->setData(colForma, Qt::UserRole, campo("idVendaFormaPagamento").AsInteger());
    }
    qryFormasPagamento->First();
    AlteraValores();
}

void TfrmSimulaVenda::AlteraValores() { fedtRestante->setValor(Restante().toDouble()); }

Currency TfrmSimulaVenda::Restante() const { return Valor - m_informado; }

void TfrmSimulaVenda::MontaVisualizacaoParcelas() {
    lsvParcelas->clear();
    int total = 0;
    for (int i = 0; i < qryFormasPagamento->RecordCount(); ++i)
        total += qryFormasPagamento
                         ->value(i, qryFormasPagamento->fieldIndex(QStringLiteral("qtParcela")))
                         .toInt();
    int n = 0;
    for (int i = 0; i < lsvForma->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* linha = lsvForma->topLevelItem(i);
        const int qt = linha->text(colQt).toInt();
        const QDate primeiro =
                QDate::fromString(linha->text(colVencimento), QStringLiteral("dd/MM/yyyy"));
        const bool naVenda = linha->data(colQt, Qt::UserRole).toInt() == FormaVencimentoNaVenda;
        for (int k = 0; k < qt; ++k) {
            ++n;
            auto* p = new QTreeWidgetItem(lsvParcelas);
            p->setText(0, Faturamento::Referencia(n, total));
            p->setText(1, (naVenda ? dtVenda : db::SomaMeses(primeiro, k))
                                  .toString(QStringLiteral("dd/MM/yyyy")));
            p->setText(2, linha->text(colParcela));
            p->setText(3, linha->text(colForma));
            p->setData(0, Qt::UserRole, linha->data(colForma, Qt::UserRole));
        }
    }
    btnGrava->setEnabled(lsvParcelas->topLevelItemCount() > 0);
}

bool TfrmSimulaVenda::LancaFaturas() {
    if (flFaturado) return true;
    try {
        db::TransactionGuard tx(*DM->ADOConnection1);
        auto campo = [this](const char* nome) {
            return qryFormasPagamento->FieldByName(QLatin1String(nome));
        };
        int i = 0;
        for (qryFormasPagamento->First(); !qryFormasPagamento->Eof(); qryFormasPagamento->Next()) {
            const Currency parcela = campo("vlParcela").AsCurrency();
            const double taxa = campo("vlTaxaMaquineta").AsFloat();
            const int tipo = campo("idTipoVenda").AsInteger();
            const bool cartaoOuCrediario = tipo == 2 || tipo == 3;
            const bool baixa = campo("flBaixaAutomatica").AsBoolean();
            for (int k = 0; k < campo("qtParcela").AsInteger(); ++k, ++i) {
                const QTreeWidgetItem* p = lsvParcelas->topLevelItem(i);
                if (!p)
                    throw ivelo::Exception(QStringLiteral(
                            "A visualização das parcelas não corresponde às formas de pagamento."));
                const QDate vencimento =
                        QDate::fromString(p->text(1), QStringLiteral("dd/MM/yyyy"));
                db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgFatura"));
                sp.ParamByName(QStringLiteral("@idFatura")).Direction = db::ParamDirection::Output;
                sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value =
                        campo("idFormaPagamento").AsInteger();
                sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
                sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value =
                        campo("idVendaFormaPagamento").AsInteger();
                sp.ParamByName(QStringLiteral("@cdReferencia")).Value = p->text(0);
                sp.ParamByName(QStringLiteral("@dtVencimento")).Value =
                        QDateTime(vencimento, QTime(0, 0));
                sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = Local->idLoja;
                sp.ParamByName(QStringLiteral("@vlFatura")).Value = parcela.toVariant();
                sp.ParamByName(QStringLiteral("@vlFaturaTaxa")).Value =
                        taxa <= 0 ? QVariant()
                                  : db::LiquidoDaTaxa(parcela, Currency::fromDouble(taxa))
                                            .toVariant();
                const double prc = campo("prcDesconto").AsFloat();
                sp.ParamByName(QStringLiteral("@prcDesconto")).Value =
                        prc == 0 ? QVariant() : QVariant(prc);
                sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin;
                if (baixa) {
                    sp.ParamByName(QStringLiteral("@dtPago")).Value =
                            QDateTime(vencimento, QTime(0, 0));
                    sp.ParamByName(QStringLiteral("@vlPago")).Value = parcela.toVariant();
                    sp.ParamByName(QStringLiteral("@idUsuario")).Value =
                            cartaoOuCrediario ? Local->idUsuario : UsuarioVenda;
                    sp.ParamByName(QStringLiteral("@idLojaBaixa")).Value =
                            cartaoOuCrediario ? Local->idLoja : LojaVenda;
                    sp.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value =
                            campo("idFormaPagamento").AsInteger();
                }
                sp.ExecProc();
                sp.ExigeChave(QStringLiteral("A fatura %1 da venda não pôde ser gravada.")
                                      .arg(p->text(0)));
            }
        }
        tx.Commit();
        qryFormasPagamento->First();
        return true;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
}

bool TfrmSimulaVenda::InsereFaturamento(int idVendaFaturada) {
    db::Connection& conn = *DM->ADOConnection1;
    db::Params p;
    p.ParamByName(QStringLiteral("v")).Value = idVendaFaturada;
    return database::ExecutaAuditado(conn, Local->nmLogin,
                                     QStringLiteral("UPDATE tbgVenda SET dtFaturamento = ") +
                                             conn.dialect().now() +
                                             QStringLiteral(" WHERE idVenda = :v"),
                                     p) == 1;
}

int TfrmSimulaVenda::cupomEmitido() {
    return IFiscalVenda::Servico().CupomVenda(rotaENotas(), idVenda);
}

bool TfrmSimulaVenda::EmiteCupom() {
    IFiscalVenda::Emissao e;
    e.idVenda = idVenda;
    e.qtProdutos = qtProdutos;
    Local->flEmitiu = IFiscalVenda::Servico().EmiteCupom(false, e);
    return Local->flEmitiu;
}

void TfrmSimulaVenda::conclui() {
    try {
        // A coupon issued by an earlier press (whose instalments then failed)
        // is not issued a second time.
        // A coupon not issued: the route's wait form has told why.
        if (cupomEmitido() == 0 && !EmiteCupom()) return;
        if (!flFaturado) {
            if (!LancaFaturas()) return;
            flFaturado = true;
            InsereFaturamento(idVenda);
        }
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    setModalResult(mrOk);
}

void TfrmSimulaVenda::btnGravaClick() {
    for (int i = 0; i < lsvForma->topLevelItemCount(); ++i) {
        const QString status = lsvForma->topLevelItem(i)->text(colStatus).trimmed();
        if (status == QLatin1String("PENDENTE") || status == QStringLiteral("NÃO VERIFICADO")) {
            Local->MSG_OK(
                    QStringLiteral("Verifique se todos os pagamentos foram enviados com sucesso!"));
            btnEnvio->setFocus();
            return;
        }
    }
    if (Restante() > Currency()) return void(Local->MSG_OK(MsgRestante, true));
    if (Restante() < Currency()) return void(Local->MSG_OK(MsgExcedente, true));
    if (Local->MSG_SIM_NAO(QStringLiteral("Ao concluir as FATURAS serão lançadas e o CUPOM FISCAL "
                                          "ELETRÔNICO será emitido.\r\r"
                                          "Deseja prosseguir ?")) != mrYes)
        return;
    conclui();
}

void TfrmSimulaVenda::btnEnvioClick() {
    for (QPushButton* b : {btnEnvio, btnCancela, btnGrava}) b->setEnabled(false);
    struct Reabilita {
        TfrmSimulaVenda* f;
        ~Reabilita() {
            f->btnEnvio->setEnabled(true);
            f->btnCancela->setEnabled(true);
            f->btnGrava->setEnabled(f->lsvParcelas->topLevelItemCount() > 0);
        }
    } reabilita{this};
    if (lsvForma->topLevelItemCount() == 0)
        return void(Local->MSG_OK(QStringLiteral("Nenhuma forma de pagamento informada!")));
    if (Restante() != Currency())
        return void(Local->MSG_OK(QStringLiteral("Dados do pagamento incompletos!")));
    QList<int> pendentes;
    for (int i = 0; i < lsvForma->topLevelItemCount(); ++i) {
        const QString codigo =
                lsvForma->topLevelItem(i)->data(colStatus, Qt::UserRole).toString().trimmed();
        if (codigo.isEmpty() || codigo == QLatin1String("0"))
            pendentes << lsvForma->topLevelItem(i)->data(colForma, Qt::UserRole).toInt();
    }
    for (int id : pendentes) {
        QTreeWidgetItem* linha = nullptr;
        for (int i = 0; i < lsvForma->topLevelItemCount() && !linha; ++i)
            if (lsvForma->topLevelItem(i)->data(colForma, Qt::UserRole).toInt() == id)
                linha = lsvForma->topLevelItem(i);
        if (!linha) continue;
        lsvForma->setCurrentItem(linha);
        TfrmInformarMaquineta d(this);
        d.idVendaPagamento = id;
        d.dsForma = linha->text(colForma);
        d.qtForma = linha->text(colQt).toInt();
        d.vlParcela = Currency::fromRaw(linha->data(colValorDesconto, Qt::UserRole).toLongLong());
        if (Local->ShowModal(d) != mrOk) continue;
        MontaFormasPagamento();
        MontaVisualizacaoParcelas();
    }
}

void TfrmSimulaVenda::btnCancelaClick() {
    if (Local->MSG_SIM_NAO(mensagemSaida) == mrYes) setModalResult(mrCancel);
}

// ------------------------------------------------------------------ eNotas

TfrmSimulaVenda_ENotas::TfrmSimulaVenda_ENotas(QWidget* parent) : TfrmSimulaVenda(parent) {
    setObjectName(QStringLiteral("frmSimulaVenda_ENotas"));
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    mensagemSaida = QStringLiteral("Deseja sair da tela sem emitir o Cupom Fiscal?");
    lsvForma->setColumnHidden(colStatus, true);
    btnEnvio->hide();
    btnCancela->hide();
    btnGrava->setText(QStringLiteral("Emitir"));
    btnGrava->installEventFilter(this);
}

bool TfrmSimulaVenda_ENotas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btnGrava && event->type() == QEvent::MouseButtonPress)
        PressionouShift = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return TfrmSimulaVenda::eventFilter(watched, event);
}

void TfrmSimulaVenda_ENotas::FormClose(QCloseEvent* e) {
    if (result() != mrOk && Local->MSG_SIM_NAO(mensagemSaida) != mrYes) {
        e->ignore();
        return;
    }
    TfrmSimulaVenda::FormClose(e);
}

bool TfrmSimulaVenda_ENotas::EmiteCupom() {
    IFiscalVenda::Emissao e;
    e.idVenda = idVenda;
    e.qtProdutos = qtProdutos;
    e.dsIdEmpresaENotas = dsIdEmpresaENotas;
    e.Debugar = PressionouShift;
    Local->flEmitiu = IFiscalVenda::Servico().EmiteCupom(true, e);
    return Local->flEmitiu;
}

bool TfrmSimulaVenda_ENotas::LancaFaturas() {
    if (flFaturado) return true;
    // The same generation as the sale form's, in one transaction.
    try {
        Faturamento::GravaFaturas(
                *DM->ADOConnection1, idVenda, UsuarioVenda, LojaVenda,
                Faturamento::Atuante{Local->idUsuario, Local->idLoja, Local->nmLogin});
        return true;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
}

void TfrmSimulaVenda_ENotas::btnGravaClick() {
    if (lsvForma->topLevelItemCount() == 0)
        return void(Local->MSG_OK(QStringLiteral("Nenhuma forma de pagamento informada!")));
    if (Restante() > Currency())
        return void(Local->MSG_OK(
                QStringLiteral("Verifique o valor restante e complemente as formas de pagamento!"),
                true));
    if (Restante() < Currency())
        return void(Local->MSG_OK(QStringLiteral("Valor informado ultrapassando o valor da venda"),
                                  true));
    if (Local->MSG_SIM_NAO(QStringLiteral("Ao concluir, as faturas serão lançadas e o cupom fiscal "
                                          "eletrônico será emitido.\r\r"
                                          "Deseja prosseguir ?")) != mrYes)
        return;
    bool alterou = false;
    for (int i = 0; i < lsvForma->topLevelItemCount(); ++i) {
        QTreeWidgetItem* linha = lsvForma->topLevelItem(i);
        if (linha->data(colVencimento, Qt::UserRole).toInt() != 2 ||
            !linha->text(colAutorizacao).trimmed().isEmpty())
            continue;
        TfrmAutorizacaoCartao d(this);
        if (Local->ShowModal(d) != mrOk) {
            Local->MSG_OK(QStringLiteral("Para continuar é necessário digitar o nº de autorização "
                                         "e o NSU do pagamento via cartão."),
                          true);
            return;
        }
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUtbgVendaFormaPagamento"));
        const int id = linha->data(colForma, Qt::UserRole).toInt();
        // Only the codes change: the line's instalments and values stay as entered.
        sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = id;
        sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value =
                d.edtautorizacao->text().trimmed().left(50);
        sp.ParamByName(QStringLiteral("@cdNSU")).Value = d.edtNSU->text().trimmed().left(50);
        sp.ExecProc();
        if (sp.Recusou()) {
            Local->MSG_OK(QStringLiteral("Não foi possível gravar a autorização do cartão."), true);
            return;
        }
        alterou = true;
    }
    if (alterou) {
        MontaFormasPagamento();
        MontaVisualizacaoParcelas();
    }
    conclui();
}

#include "ufrmCadDispensa.h"
#include "Dispensas.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/agreements/AlvoAcordo.h"
#include "receivables/ledger/BuscaVendaDuplicata.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"
#include "database/SqlPessoa.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;
using namespace Qt::StringLiterals;

namespace {
constexpr int dsMaxDescricao = 300; // the request's description column
// The columns of an instalment, as the list and the procedure name them.
const QString FaturaId = u"idFatura"_s;
const QString FaturaSelect =
        u"SELECT C.idFatura, C.cdReferencia, C.dtVencimento, C.vlFatura, C.vlMulta, "
        u"FP.dsFormaPagamento, "
        "FP.idFormaPagamento FROM vwFaturaCarne C "
        "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = C.idFormaPagamento "_s;
// Open instalments of booklet methods (sale type 3), with today's interest.
const QString FaturaAberta =
        u" C.vlPago IS NULL AND FP.idTipoVenda = 3 ORDER BY C.dtVencimento, C.idFatura"_s;
} // namespace

// The instalment view is told the request's sale or duplicata as values (a
// join condition would not reach inside it), so it is built for that booklet
// only, not for every booklet before the join.
QString TfrmCadDispensa::SqlFaturasDispensa() {
    return FaturaSelect +
           u"INNER JOIN finFaturaDispensa L ON L.idFatura = C.idFatura "
           "INNER JOIN finDispensa D ON D.idDispensa = L.idDispensa "
           "AND C.flVenda = CASE WHEN D.idVenda IS NULL THEN 0 ELSE 1 END AND C.id = "
           "COALESCE(D.idVenda, D.idDuplicata) "
           "WHERE L.idDispensa = :idDono "
           "AND C.flVenda = (SELECT CASE WHEN DD.idVenda IS NULL THEN 0 ELSE 1 END FROM "
           "finDispensa DD WHERE DD.idDispensa = :idDono) "
           "AND C.id = (SELECT COALESCE(DD.idVenda, DD.idDuplicata) FROM finDispensa DD WHERE "
           "DD.idDispensa = :idDono) AND"_s +
           FaturaAberta;
}

TfrmCadDispensa::TfrmCadDispensa(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadDispensa"));
    setWindowTitle(QStringLiteral("Cadastro de Dispensa de Faturas"));
    SPI.setProcedureName(QStringLiteral("SPIfinDispensa"));
    SPD.setProcedureName(QStringLiteral("SPDfinDispensa"));
    // The user types the code as a pattern, no wildcard added.
    Localiza.AdicionaPadrao(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        return d.likeTypedPattern(d.castText(QStringLiteral("D.cdDispensa")), p);
    });
    Localiza.Adiciona(QStringLiteral("Cód. Venda"), [](const db::Dialect& d, const QString& p) {
        return d.castText(QStringLiteral("D.cdVendaDuplicata")) + QStringLiteral(" = ") + p +
               QStringLiteral(" AND D.Tipo = 'Venda'");
    });
    Localiza.Adiciona(QStringLiteral("Cód. Duplicata"), [](const db::Dialect& d, const QString& p) {
        return d.castText(QStringLiteral("D.cdVendaDuplicata")) + QStringLiteral(" = ") + p +
               QStringLiteral(" AND D.Tipo = 'Duplicata'");
    });
    setTagInclui(OpNovaDispensa);
    setTagExclui(OpExcluirDispensa);
    OcultarBotao(tbtAltera);
    QtdAbasFixas = 2;
    Documento = true;

    pmAtender = new QMenu(this);
    pmAtender->setObjectName(QStringLiteral("pmAtender"));
    QAction* autorizar = pmAtender->addAction(QStringLiteral("Autorizar"));
    autorizar->setObjectName(QStringLiteral("Atender1"));
    QAction* rejeitar = pmAtender->addAction(QStringLiteral("Rejeitar"));
    rejeitar->setObjectName(QStringLiteral("Rejeitar1"));
    tbtAtender = new QToolButton(ToolBar1);
    tbtAtender->setObjectName(QStringLiteral("tbtAtender"));
    tbtAtender->setText(QStringLiteral("Atender"));
    tbtAtender->setPopupMode(QToolButton::InstantPopup);
    tbtAtender->setMenu(pmAtender);
    tbtAtender->setProperty("Tag", OpAtenderDispensa);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtAtender);

    // "Principal": the sale or duplicata and the request.
    auto* solicitacao = new QGroupBox(QStringLiteral("DADOS DA SOLICITAÇÃO"), tbsPrincipal);
    solicitacao->setObjectName(QStringLiteral("pnlSolicitacao"));
    auto* gs = new QGridLayout(solicitacao);
    rgTipoCarne = new RadioGroup(QStringLiteral("Tipo de carnê"), solicitacao);
    rgTipoCarne->setObjectName(QStringLiteral("rgTipoCarne"));
    rgTipoCarne->setItems({QStringLiteral("Venda"), QStringLiteral("Duplicata")});
    rgTipoCarne->setItemIndex(0);
    edtCodigo = new TButtonedEdit(solicitacao);
    edtCodigo->setNome(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(false);
    edtCodigo->setProperty("EnterAsTab", false);
    edtTipo = NovoEditLeitura(solicitacao, "edtTipo", QStringLiteral("Tipo"), 16);
    edtDtVenda = NovoEditLeitura(solicitacao, "edtDtVenda", QStringLiteral("Data"), 16);
    edtNome = NovoEditLeitura(solicitacao, "edtNome", QStringLiteral("Cliente"));
    edtDtDispensa =
            NovoEditLeitura(solicitacao, "edtDtDispensa", QStringLiteral("Data da Dispensa"), 16);
    gs->addWidget(rgTipoCarne, 0, 0, 2, 1);
    Celula(gs, 0, 1, QStringLiteral("Código:"), edtCodigo);
    Celula(gs, 0, 2, QStringLiteral("Tipo:"), edtTipo);
    Celula(gs, 0, 3, QStringLiteral("Data:"), edtDtVenda);
    Celula(gs, 2, 0, QStringLiteral("Cliente:"), edtNome, 3);
    Celula(gs, 2, 3, QStringLiteral("Data da Dispensa:"), edtDtDispensa);
    auto* dados = new QGroupBox(QStringLiteral("DADOS DA DISPENSA"), tbsPrincipal);
    auto* gd = new QGridLayout(dados);
    cmbMotivo = NovoCombo(dados, "cmbMotivo", QStringLiteral("Motivo"));
    mmoObservacoes = NovoCampo<QPlainTextEdit>(dados, "mmoObservacoes",
                                               QStringLiteral("Descrição da dispensa"));
    edtStatus = NovoEditLeitura(dados, "edtStatus", QStringLiteral("Status da Dispensa"), 12);
    Celula(gd, 0, 0, QStringLiteral("Motivo:"), cmbMotivo);
    Celula(gd, 0, 1, QStringLiteral("Status da Dispensa:"), edtStatus);
    Celula(gd, 2, 0, QStringLiteral("Descrição da dispensa:"), mmoObservacoes, 2);
    auto* lp = new QVBoxLayout(tbsPrincipal);
    lp->addWidget(solicitacao);
    lp->addWidget(dados, 1);

    // "Faturas": the instalments to waive.
    tbsFaturas = new QWidget;
    tbsFaturas->setObjectName(QStringLiteral("tbsFaturas"));
    auto* gf = new QGroupBox(QStringLiteral("FATURAS A DISPENSAR"), tbsFaturas);
    abaFaturas = CriaAbaFaturas(gf);
    lsvFaturas = abaFaturas->lsvLinhas;
    (new QVBoxLayout(gf))->addWidget(abaFaturas);
    (new QVBoxLayout(tbsFaturas))->addWidget(gf);
    AdicionaAbaLinhas(abaFaturas);
    pgcDados->addTab(tbsFaturas, QStringLiteral("Faturas"));
    resize(820, 560);

    // The description's column holds 300 characters.
    LimitaTexto(mmoObservacoes, dsMaxDescricao);
    Liga(rgTipoCarne, &RadioGroup::itemIndexChanged, [this] { rgTipoCarneClick(); });
    Liga(edtCodigo, &QLineEdit::returnPressed, [this] { edtCodigoKeyDown(); });
    Liga(edtCodigo, &TButtonedEdit::RightButtonClick, [this] { edtCodigoRightButtonClick(); });
    Liga(autorizar, &QAction::triggered, [this] { Atender1Click(); });
    Liga(rejeitar, &QAction::triggered, [this] { Rejeitar1Click(); });
    // Rejected requests red, authorised ones green.
    dbg->datasetModel()->decorator = [this](int row, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole || !QRY->Active() || row >= QRY->RecordCount()) return {};
        const int s = QRY->value(row, QRY->fieldIndex(QStringLiteral("idStatusDispensa"))).toInt();
        if (s == DispensaRejeitada) return QColor(Qt::red);
        if (s == DispensaAutorizada) return QColor(Qt::darkGreen);
        return {};
    };
}

// A request being made is offered the open instalments of its sale or
// duplicata to tick; a request shown lists its own that are still open.
// Only the ticked ones are written, with the request.
TAbaLinhas* TfrmCadDispensa::CriaAbaFaturas(QWidget* pai) {
    TAbaLinhas::Config c;
    c.nomeLista = u"lsvFaturas"_s;
    const auto valor = [](const QVariant& v) { return ValorLista(Currency::fromVariant(v)); };
    c.colunas = {{u"cdReferencia"_s, u"Referência"_s, 90, {}},
                 {u"dtVencimento"_s, u"Vencimento"_s, 90,
                  [](const QVariant& v) { return v.toDateTime().toString(u"dd/MM/yyyy"_s); }},
                 {u"vlFatura"_s, u"Valor"_s, 90, valor},
                 {u"vlMulta"_s, u"Juros"_s, 90, valor},
                 {u"dsFormaPagamento"_s, u"Forma de Pagamento"_s, 180, {}}};
    c.colunaChave = FaturaId;
    c.marcavel = true;
    c.consulta = SqlFaturasDispensa();
    c.procInsere = u"SPIfinFaturaDispensa"_s;
    c.parametrosInsere = [](db::StoredProc& sp, int idDispensa, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idDispensa"_s).Value = idDispensa;
        sp.ParamByName(u"@idFatura"_s).Value = l.value(FaturaId);
    };
    c.falhaInsere = u"Não foi possível gravar!"_s;
    auto* aba = new TAbaLinhas(c, this, pai);
    aba->setObjectName(u"abaFaturas"_s);
    return aba;
}

bool TfrmCadDispensa::Inserindo() const { return Op == TOperacao::i; }

void TfrmCadDispensa::RetornaDados() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            QStringLiteral("SELECT idMotivo, nmMotivo FROM finMotivoDispensa ORDER BY nmMotivo"),
            QStringLiteral("- MOTIVO DA DISPENSA -"), QStringLiteral("idMotivo"),
            QStringLiteral("nmMotivo"), cmbMotivo);
}

// Only requests of the stores the user works for.
void TfrmCadDispensa::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT D.*, CAST(D.cdVendaDuplicata AS TEXT) || ' - ' || D.Tipo AS "
                              "dsTipo FROM vwDispensa D "
                              "INNER JOIN segUsuarioLoja UL ON UL.idLoja = D.idLoja AND "
                              "UL.idPessoa = :usuarioLoja "),
               QStringLiteral("D.idDispensa"), QStringLiteral("D.cdDispensa"), PreencherCampos);
    QRY->ParamByName(QStringLiteral("usuarioLoja")).Value = Local->idUsuario;
}

void TfrmCadDispensa::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdDispensa"), QStringLiteral("Código"), 60});
    dbg->addColumn({QStringLiteral("dsTipo"), QStringLiteral("Tipo"), 120});
    dbg->addColumn({QStringLiteral("nmStatusDispensa"), QStringLiteral("Status"), 90});
    dbg->addColumn({QStringLiteral("dtDispensa"), QStringLiteral("Data"), 110,
                    Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::DateTime});
    dbg->addColumn({QStringLiteral("nmMotivo"), QStringLiteral("Motivo"), 150});
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 150});
    dbg->addColumn({QStringLiteral("nmUsuarioSolicita"), QStringLiteral("Solicitante"), 150});
}

void TfrmCadDispensa::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idDispensa")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@cdDispensa")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacoes->toPlainText());
    const bool venda = rgTipoCarne->ItemIndex() == 0;
    SPI.ParamByName(QStringLiteral("@idVenda")).Value = venda ? QVariant(idVenda) : QVariant();
    SPI.ParamByName(QStringLiteral("@idDuplicata")).Value =
            venda ? QVariant() : QVariant(idDuplicata);
    SPI.ParamByName(QStringLiteral("@idMotivo")).Value = cmbMotivo->currentData().toInt();
    SPI.ParamByName(QStringLiteral("@idUsuarioSolicita")).Value = Local->idUsuario;
    SPI.ParamByName(QStringLiteral("@idLoja")).Value = Local->idLoja;
}

void TfrmCadDispensa::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idDispensa")).Value.toInt();
}
void TfrmCadDispensa::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idDispensa")).Value = ChaveID;
}

void TfrmCadDispensa::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idDispensa")).AsInteger();
    const bool venda =
            QRY->FieldByName(QStringLiteral("Tipo")).AsString() == QLatin1String("Venda");
    {
        const QSignalBlocker b(rgTipoCarne);
        rgTipoCarne->setItemIndex(venda ? 0 : 1);
    }
    idVenda = venda ? QRY->FieldByName(QStringLiteral("idVendaDuplicata")).AsInteger() : 0;
    idDuplicata = venda ? 0 : QRY->FieldByName(QStringLiteral("idVendaDuplicata")).AsInteger();
    edtDtDispensa->setText(QRY->FieldByName(QStringLiteral("dtDispensa"))
                                   .AsDateTime()
                                   .toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtStatus->setText(QRY->FieldByName(QStringLiteral("nmStatusDispensa")).AsString().trimmed());
    mmoObservacoes->setPlainText(
            QRY->FieldByName(QStringLiteral("dsObservacao")).AsString().trimmed());
    TGeral::LocalizaItemComboBox(cmbMotivo,
                                 QRY->FieldByName(QStringLiteral("idMotivo")).AsInteger());
    LocalizaCodigo(QRY->FieldByName(QStringLiteral("cdVendaDuplicata")).AsString().trimmed());
}

void TfrmCadDispensa::Foco() {
    edtCodigo->setFocus();
    edtCodigo->selectAll();
}

void TfrmCadDispensa::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (!Inserindo()) return;
    idVenda = idDuplicata = 0;
    edtDtDispensa->setText(Local->dtServidor.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtStatus->setText(QStringLiteral("ABERTA"));
}

void TfrmCadDispensa::tbtAlteraClick() {
    Local->MSG_OK(QStringLiteral("Não é possível alterar solicitações de dispensa!"));
}

void TfrmCadDispensa::tbtExcluiClick() {
    if (!ExigeRegistro()) return;
    const int s = QRY->FieldByName(QStringLiteral("idStatusDispensa")).AsInteger();
    if (s != DispensaAberta && s != DispensaRejeitada) {
        Local->MSG_OK(QStringLiteral("Só é possível excluir dispensas ABERTAS ou REJEITADAS!"));
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
}

void TfrmCadDispensa::rgTipoCarneClick() {
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtCodigo), edtTipo, edtDtVenda, edtNome})
        e->clear();
    idVenda = idDuplicata = 0;
    abaFaturas->Oferece({});
}

void TfrmCadDispensa::edtCodigoKeyDown() { LocalizaCodigo(edtCodigo->text().trimmed()); }

void TfrmCadDispensa::edtCodigoRightButtonClick() {
    TfrmLocalizaVendaDuplicata f;
    if (Local->ShowModal(f) != mrOk) return;
    {
        const QSignalBlocker b(rgTipoCarne);
        rgTipoCarne->setItemIndex(f.flVenda ? 0 : 1);
    }
    LocalizaCodigo(QString::number(f.ChaveCD));
}

bool TfrmCadDispensa::LocalizaCodigo(const QString& codigo) {
    const bool venda = rgTipoCarne->ItemIndex() == 0;
    QVariant chave;
    db::Query q(DM->ADOConnection1);
    if (CodigoNumerico(codigo)) {
        const QString pessoa = sqlpessoa::Pessoa(u"P"_s, u"Tipo"_s) + u" AS Tipo, P.nmPessoa, "_s +
                               sqlpessoa::Pessoa(u"P"_s, u"cdCPFCNPJ"_s) + u" AS cdCPFCNPJ, "_s;
        q.SQL.setText(venda ? u"SELECT "_s + pessoa +
                                      u"V.idVenda AS idChave, V.dtVenda AS DataVenda FROM "
                                      "tbgVenda V "_s +
                                      sqlpessoa::JuntaPessoa(u"P"_s, u"V.idPessoa"_s) +
                                      u"WHERE V.cdVenda = :cd"_s
                            : u"SELECT "_s + pessoa +
                                      u"D.idDuplicata AS idChave, D.dtEmissao AS DataVenda FROM "
                                      "finDuplicata D "_s +
                                      sqlpessoa::JuntaPessoa(u"P"_s, u"D.idPessoa"_s) +
                                      u"WHERE D.cdDuplicata = :cd"_s);
        q.ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
        Local->AbreConexao(q);
    }
    if (!q.Active() || q.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível localizar o código informado, verifique o "
                                     "código e tente novamente"));
        return false;
    }
    idVenda = venda ? q.FieldByName(QStringLiteral("idChave")).AsInteger() : 0;
    idDuplicata = venda ? 0 : q.FieldByName(QStringLiteral("idChave")).AsInteger();
    edtCodigo->setText(codigo);
    edtTipo->setText(q.FieldByName(QStringLiteral("Tipo")).AsString() == QLatin1String("F")
                             ? QStringLiteral("Pessoa Física")
                             : QStringLiteral("Pessoa Jurídica"));
    edtDtVenda->setText(q.FieldByName(QStringLiteral("DataVenda"))
                                .AsDateTime()
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtNome->setText(q.FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
    MontaFaturas();
    return true;
}

// While a request is made: the open instalments of the sale or duplicata
// found, to tick. A request shown lists its own through the page.
void TfrmCadDispensa::MontaFaturas() {
    if (!Inserindo()) return;
    const bool venda = idVenda > 0;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(FaturaSelect + u"WHERE C.flVenda = :venda AND C.id = :id AND"_s + FaturaAberta);
    q.ParamByName(QStringLiteral("venda")).Value = venda ? 1 : 0;
    q.ParamByName(QStringLiteral("id")).Value = venda ? idVenda : idDuplicata;
    Local->AbreConexao(q);
    abaFaturas->Oferece(TAbaLinhas::LeLinhas(q));
    if (abaFaturas->Linhas().isEmpty())
        Local->MSG_OK(QStringLiteral("Nenhuma fatura disponivel para dispensa!"));
}

bool TfrmCadDispensa::ValidaGravacao() {
    if (rgTipoCarne->ItemIndex() == 0 && idVenda <= 0)
        return Recusa(QStringLiteral("Localize a venda!"), edtCodigo);
    if (rgTipoCarne->ItemIndex() != 0 && idDuplicata <= 0)
        return Recusa(QStringLiteral("Localize a duplicata!"), edtCodigo);
    if (cmbMotivo->currentData().toInt() <= 0)
        return Recusa(QStringLiteral("Informe o motivo da dispensa!"), cmbMotivo);
    if (mmoObservacoes->toPlainText().trimmed().size() < 15)
        return Recusa(QStringLiteral("A descrição deve conter ao menos 15 caracteres!"),
                      mmoObservacoes);
    if (abaFaturas->Marcadas().isEmpty())
        return Recusa(QStringLiteral("Nenhuma fatura selecionada!"), lsvFaturas);
    return true;
}

void TfrmCadDispensa::Atender1Click() { Atende(true); }
void TfrmCadDispensa::Rejeitar1Click() { Atende(false); }

// The decision is the approver's: the requester cannot decide his own
// request, and any refusal is shown with nothing written.
void TfrmCadDispensa::Atende(bool autoriza) {
    if (!QRY->Active() || QRY->IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    if (QRY->FieldByName(QStringLiteral("idStatusDispensa")).AsInteger() != DispensaAberta) {
        Local->MSG_OK(QStringLiteral("Só é possivel atender dispensas em aberto!"));
        return;
    }
    if (!Local->PossuiOperacao(OpAtenderDispensa)) {
        Local->MSG_OK(QStringLiteral("Você não pode atender dispensas!"), true);
        return;
    }
    if (QRY->FieldByName(QStringLiteral("idUsuarioSolicita")).AsInteger() == Local->idUsuario) {
        Local->MSG_OK(QStringLiteral("O solicitante não pode atender a própria dispensa!"), true);
        return;
    }
    ChaveID = QRY->FieldByName(QStringLiteral("idDispensa")).AsInteger();
    try {
        AtendeDispensa(*DM->ADOConnection1, ChaveID, autoriza, Local->idUsuario, Local->nmLogin,
                       Local->DataServidor());
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Não foi possível atender a dispensa!\n\n") +
                              QString::fromUtf8(e.what()),
                      true);
        return;
    }
    ReabreLista(true);
}

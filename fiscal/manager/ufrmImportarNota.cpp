/*
 * Reads a coupon XML, matches it to one of a customer's sales and writes it to the database as a
 * new or corrected coupon row. Loading a file fills the form in a chain: the coupon gives the
 * shop, then the customer name, and the first person found loads the sales into Docs and its
 * combo. Both action buttons pass through docEscolhido, which accepts a sale only when its total
 * equals the coupon's, and end in enviaCupom, which sends, writes and reloads. Cupom, idLoja and
 * Docs carry the state between these steps.
 */
#include "ufrmImportarNota.h"
#include "ServicosManager.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/ufrmCadPessoaFisica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString MsgNaoEnviou = QStringLiteral("Não foi possível enviar, tente novamente");

// The cloud manager's import of a coupon file for the shop.
void enviaParaNuvem(int idLoja, const QByteArray& xml) {
    db::Connection& conn = *DM->ADOConnection1;
    const manager::LojaManager loja = manager::LeLojaManager(conn, idLoja);
    // The XML travels as a text field, so its bytes are decoded as UTF-8 here.
    const QString resposta = manager::Servicos::Configurados(conn).PostNuvem(
            QStringLiteral("cfesat/importa"), loja,
            {{QStringLiteral("Arquivo"), QString::fromUtf8(xml)}});
    // An answer that RespostaOk rejects becomes an exception, which is what keeps enviaCupom from
    // going on to the database write.
    if (!manager::RespostaOk(resposta)) throw ivelo::Exception(MsgNaoEnviou);
}

// Keeps each part of a sale's label visible: blank or space-only text becomes "NNN", anything else
// is trimmed, so " 12 " gives "12".
QString ouNNN(const QString& t) {
    return t.trimmed().isEmpty() ? QStringLiteral("NNN") : t.trimmed();
}

} // namespace

TfrmImportarNota::TfrmImportarNota(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImportarNota"));
    setWindowTitle(QStringLiteral("Importar Cupom Fiscal"));
    // enviaSeMarcado calls through this member, so it must hold a function: calling an empty
    // std::function throws.
    EnviaArquivo = enviaParaNuvem;

    edtArquivo = new QLineEdit(this);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    btnArquivo = new QToolButton(this);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setText(QStringLiteral("..."));
    edtCliente = new QLineEdit(this);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    btnCliente = new QToolButton(this);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    btnCliente->setText(QStringLiteral("..."));
    cmbPessoa = new QComboBox(this);
    cmbPessoa->setObjectName(QStringLiteral("cmbPessoa"));
    cmbDocFiscal = new QComboBox(this);
    cmbDocFiscal->setObjectName(QStringLiteral("cmbDocFiscal"));
    iedtLoja = new TIntegerEdt(this);
    iedtLoja->setObjectName(QStringLiteral("iedtLoja"));
    iedtLoja->setMaxDigitado(9);
    edtLoja = new QLineEdit(this);
    edtLoja->setObjectName(QStringLiteral("edtLoja"));
    edtLoja->setReadOnly(true);
    rgSistema = new RadioGroup(QStringLiteral("Sistema Emissão Cumpom Fiscal"), this);
    rgSistema->setObjectName(QStringLiteral("rgSistema"));
    // The item order must follow the Sistema enum, because the selected index is compared directly
    // with Enotas (0) and TecnoSpeed (1).
    rgSistema->setItems({QStringLiteral("Enotas"), QStringLiteral("TecnoSpeed")});
    rgSistema->setColumns(2);
    rgSistema->setItemIndex(Enotas);
    chkEnviaArquivo = new QCheckBox(QStringLiteral("Envia Arquivo"), this);
    chkEnviaArquivo->setObjectName(QStringLiteral("chkEnviaArquivo"));
    btnEnviarCupom = new QPushButton(QStringLiteral("Enviar Cupom"), this);
    btnEnviarCupom->setObjectName(QStringLiteral("btnEnviarCupom"));
    // Enter in the customer and shop fields starts a lookup; in a dialog, an auto-default button
    // could be pressed by that same key and write a coupon.
    btnEnviarCupom->setAutoDefault(false);
    btnCorrigirEvento = new QPushButton(QStringLiteral("Corrigir Evento"), this);
    btnCorrigirEvento->setObjectName(QStringLiteral("btnCorrigirEvento"));
    btnCorrigirEvento->setAutoDefault(false);
    mmoResumo = new QPlainTextEdit(this);
    mmoResumo->setObjectName(QStringLiteral("mmoResumo"));
    mmoResumo->setReadOnly(true);

    auto* g = new QGridLayout;
    const auto linha = [g](int l, const QString& rotulo, QWidget* w, QWidget* botao = nullptr) {
        g->addWidget(new QLabel(rotulo), l, 0);
        g->addWidget(w, l, 1);
        if (botao) g->addWidget(botao, l, 2);
    };
    linha(0, QStringLiteral("Caminho do Arquivo:"), edtArquivo, btnArquivo);
    linha(1, QStringLiteral("Cliente:"), edtCliente, btnCliente);
    g->addWidget(cmbPessoa, 2, 1);
    linha(3, QStringLiteral("Doc. Fiscal:"), cmbDocFiscal);
    auto* loja = new QHBoxLayout;
    loja->addWidget(new QLabel(QStringLiteral("Cód")));
    loja->addWidget(iedtLoja);
    loja->addWidget(new QLabel(QStringLiteral("Loja")));
    loja->addWidget(edtLoja, 1);
    g->addLayout(loja, 4, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(chkEnviaArquivo);
    botoes->addStretch();
    botoes->addWidget(btnEnviarCupom);
    botoes->addWidget(btnCorrigirEvento);
    // The labels and inner layouts are created without a parent; placing them under this layout,
    // which is installed on the form, hands their ownership to Qt.
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(rgSistema);
    lay->addLayout(botoes);
    lay->addWidget(mmoResumo, 1);
    // The change signal is connected only further down, so the index chosen above has not reached
    // sistemaMudou; this call sets the matching initial state, with the tick box and "Enviar
    // Cupom" disabled.
    sistemaMudou(Enotas);

    Liga(btnArquivo, &QToolButton::clicked, [this] { btnArquivoClick(); });
    Liga(btnCliente, &QToolButton::clicked, [this] { btnClienteClick(); });
    Liga(edtCliente, &QLineEdit::returnPressed, [this] { PesquisaCliente(edtCliente->text()); });
    // activated fires only when the user picks an entry, not when code fills the combo, so the
    // methods that fill it call CarregaVendas themselves.
    Liga(cmbPessoa, &QComboBox::activated,
         [this] { CarregaVendas(cmbPessoa->currentData().toInt()); });
    Liga(iedtLoja, &QLineEdit::returnPressed, [this] { CarregaLoja(iedtLoja->Valor()); });
    connect(rgSistema, &RadioGroup::itemIndexChanged, this, [this](int i) { sistemaMudou(i); });
    Liga(btnEnviarCupom, &QPushButton::clicked, [this] { btnEnviarCupomClick(); });
    Liga(btnCorrigirEvento, &QPushButton::clicked, [this] { btnCorrigirEventoClick(); });
}

TfrmImportarNota::~TfrmImportarNota() = default;

// Sending to the cloud belongs to the fiscal-manager route only.
void TfrmImportarNota::sistemaMudou(int indice) {
    const bool tecnoSpeed = indice == TecnoSpeed;
    chkEnviaArquivo->setEnabled(tecnoSpeed);
    btnEnviarCupom->setEnabled(tecnoSpeed);
    // Dropping the tick means that a later return to TecnoSpeed starts unticked instead of
    // reviving an earlier choice.
    if (!tecnoSpeed) chkEnviaArquivo->setChecked(false);
}

void TfrmImportarNota::btnArquivoClick() {
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = QStringLiteral("Importar Cupom Fiscal");
    r.filter = QStringLiteral("XML (*.xml *.XML)");
    const std::optional<QString> arquivo = DialogSeam::input(r);
    // Giving up the file choice leaves a coupon loaded earlier, and its sales list, as they were.
    if (!arquivo || arquivo->isEmpty()) return;
    CarregaArquivo(*arquivo);
}

void TfrmImportarNota::CarregaArquivo(const QString& caminho) {
    edtArquivo->setText(caminho);
    // The old coupon goes before the new file is read. If reading fails, Cupom stays empty and
    // docEscolhido refuses both buttons, even though the shop, customer and sales of the previous
    // file are still on screen.
    Cupom.reset();
    mmoResumo->clear();
    try {
        Cupom = manager::LeArquivoCFe(caminho);
    } catch (const manager::ErroArquivoCFe& e) {
        Local->MSG_OK(QString::fromUtf8(e.what()), true);
        return;
    }
    // Once the file is read, the field shows the coupon's key in place of the path.
    edtArquivo->setText(Cupom->chave);
    mmoResumo->setPlainText(Cupom->Resumo());
    // The file's numeroCaixa serves as the shop code. Text that is not a whole number converts to
    // 0, and the lookup then runs with 0. A shop that is not found does not stop the customer
    // search below.
    iedtLoja->setValor(Cupom->numeroCaixa.toInt());
    CarregaLoja(iedtLoja->Valor());
    const QString nome = Cupom->xNome.isEmpty() ? QStringLiteral("Não Informado") : Cupom->xNome;
    edtCliente->setText(nome);
    PesquisaCliente(nome);
}

// Only a shop the user works for: a file names its shop, and a file is not
// a reason to reach another shop's records.
void TfrmImportarNota::CarregaLoja(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT L.idLoja, L.nmLoja, L.flENotas FROM vwLoja L "
            "INNER JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :u "
            "WHERE L.idLoja = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    q.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
    Local->AbreConexao(q);
    if (q.Eof()) {
        // 0 stands for no usable shop: enviaSeMarcado raises on it, so an id left from an earlier
        // file can never receive this one.
        idLoja = 0;
        edtLoja->clear();
        rgSistema->setItemIndex(Enotas);
        Local->MSG_OK(QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
        iedtLoja->setFocus();
        return;
    }
    idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
    // The shop's own flag picks the route: flENotas true selects Enotas, false selects TecnoSpeed.
    rgSistema->setItemIndex(q.FieldByName(QStringLiteral("flENotas")).AsBoolean() ? Enotas
                                                                                  : TecnoSpeed);
    edtLoja->setText(q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed());
}

// Lists only people who have at least one sale and whose name contains the text. The id breaks
// ties between equal names, so the first entry, whose sales are loaded at once, does not vary
// between searches.
void TfrmImportarNota::PesquisaCliente(const QString& nome) {
    cmbPessoa->clear();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT P.idPessoa, P.nmPessoa FROM vwPessoa P WHERE ") +
                  DM->ADOConnection1->dialect().contains(QStringLiteral("P.nmPessoa"),
                                                         QStringLiteral(":nome")) +
                  QStringLiteral(" AND EXISTS (SELECT 1 FROM tbgVenda V WHERE V.idPessoa = "
                                 "P.idPessoa) ORDER BY P.nmPessoa, P.idPessoa"));
    q.ParamByName(QStringLiteral("nome")).Value = nome.trimmed();
    Local->AbreConexao(q);
    for (; !q.Eof(); q.Next())
        cmbPessoa->addItem(q.FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed(),
                           q.FieldByName(QStringLiteral("idPessoa")).AsInteger());
    // The combo shows its first item after being filled, so loading that item's sales keeps both
    // lists in step. With nobody found, 0 empties the sales list down to its placeholder.
    CarregaVendas(cmbPessoa->count() > 0 ? cmbPessoa->itemData(0).toInt() : 0);
}

void TfrmImportarNota::btnClienteClick() {
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    if (Local->ShowModal(f) != mrOk) return;
    const int id = Local->Coringa.toInt();
    // The chosen id comes back through the shared Coringa; it is cleared once read so that a later
    // reader does not pick up this person.
    Local->Coringa.clear();
    if (id <= 0) return;
    const QString nome =
            Local->Volte(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :p"),
                         QStringLiteral("nmPessoa"), {{QStringLiteral("p"), id}})
                    .toString()
                    .trimmed();
    edtCliente->setText(nome);
    // The person picked here replaces the search results without the "has a sale" filter, so the
    // sales list may end up with its placeholder alone.
    cmbPessoa->clear();
    cmbPessoa->addItem(nome, id);
    CarregaVendas(id);
}

// One entry per sale, coupon and coupon event.
void TfrmImportarNota::CarregaVendas(int idPessoa) {
    cmbDocFiscal->clear();
    Docs.clear();
    // This entry carries no data, so its value reads as 0 and docEscolhido treats it as nothing
    // chosen.
    cmbDocFiscal->addItem(QStringLiteral("--ESCOLHA UM DOC"));
    if (idPessoa <= 0) return;
    db::Query q(DM->ADOConnection1);
    // The total is summed per sale in a subquery, so the coupon and event joins cannot multiply
    // it: 2 x 10.00 plus 1 x 5.00 with 3.00 of discounts gives 22.00, and a sale without products
    // gives 0. The discount is taken once per product line, not per unit. The left joins keep
    // sales that have no coupon or event; a coupon with two events appears as two entries with the
    // same total.
    q.SQL.setText(QStringLiteral(
            "SELECT V.idVenda, COALESCE(T.vlTotal, 0) AS vlVendaTotal, C.idCupomFiscal, "
            "C.cdCupomFiscal, E.idEventoCupomFiscal, "
            "E.dsEvento, COALESCE(E.idUsuario, V.idUsuario) AS idUsuario, E.dtEvento, L.nmLoja "
            "FROM tbgVenda V "
            "LEFT JOIN (SELECT idVenda, SUM(qtProduto * vlVenda) - SUM(COALESCE(vlDesconto, 0)) AS "
            "vlTotal FROM tbgVendaProduto "
            "           GROUP BY idVenda) T ON T.idVenda = V.idVenda "
            "LEFT JOIN fisCupomFiscal C ON C.idVenda = V.idVenda "
            "LEFT JOIN fisEventoCupomFiscal E ON E.idCupomFiscal = C.idCupomFiscal "
            "LEFT JOIN tbgLoja L ON L.idLoja = V.idLoja "
            "WHERE V.idPessoa = :p ORDER BY C.cdCupomFiscal, V.idVenda, C.idCupomFiscal, "
            "E.idEventoCupomFiscal"));
    q.ParamByName(QStringLiteral("p")).Value = idPessoa;
    Local->AbreConexao(q);
    for (; !q.Eof(); q.Next()) {
        DocFiscal d;
        d.idVenda = q.FieldByName(QStringLiteral("idVenda")).AsInteger();
        d.idCupomFiscal = q.FieldByName(QStringLiteral("idCupomFiscal")).AsInteger();
        d.idEventoCupomFiscal = q.FieldByName(QStringLiteral("idEventoCupomFiscal")).AsInteger();
        d.idUsuario = q.FieldByName(QStringLiteral("idUsuario")).AsInteger();
        d.dtEvento = q.FieldByName(QStringLiteral("dtEvento")).Value();
        d.vlVendaTotal = q.FieldByName(QStringLiteral("vlVendaTotal")).AsCurrency();
        const QString texto =
                TGeral::FormataMoeda(QStringLiteral("%m"), d.vlVendaTotal.toDouble()) +
                QStringLiteral(" | ") +
                ouNNN(q.FieldByName(QStringLiteral("cdCupomFiscal")).AsString()) +
                QStringLiteral(" | ") +
                ouNNN(q.FieldByName(QStringLiteral("dsEvento")).AsString()) +
                QStringLiteral(" | ") +
                ouNNN(d.idCupomFiscal > 0 ? QString::number(d.idCupomFiscal) : QString()) +
                QStringLiteral(" | ") + ouNNN(q.FieldByName(QStringLiteral("nmLoja")).AsString());
        Docs.push_back(d);
        // The entry stores its position counted from 1, since 0 already means the placeholder: the
        // first sale stores 1 and sits in Docs[0]. Docs and the combo must therefore be filled
        // together and in the same order.
        cmbDocFiscal->addItem(texto, static_cast<int>(Docs.size()));
    }
}

// The returned pointer refers to an element of Docs and is valid only until CarregaVendas clears
// that vector; copy the entry before anything that may reload the sales.
const TfrmImportarNota::DocFiscal* TfrmImportarNota::docEscolhido() {
    const int n = cmbDocFiscal->currentData().toInt();
    // With three sales, 1 to 3 pass and are read from positions 0 to 2. A missing coupon gets the
    // same message as a missing choice.
    if (!Cupom || n <= 0 || n > static_cast<int>(Docs.size())) {
        Local->MSG_OK(QStringLiteral("Escolha um Item da Lista"), true);
        return nullptr;
    }
    const DocFiscal& d = Docs[static_cast<size_t>(n - 1)];
    // Compared to the cent, as money.
    if (d.vlVendaTotal.roundedToCents() != Cupom->vlNota.roundedToCents()) {
        Local->MSG_OK(QStringLiteral(
                "Valores Diferentes!\rValor Da Nota Diferente do Valor de Venda Escolhido"));
        cmbDocFiscal->setFocus();
        return nullptr;
    }
    return &d;
}

// The cloud gets the file before the transaction opens: a refusal or a lost
// connection stops here with nothing written, and no transaction waits on the peer.
void TfrmImportarNota::enviaSeMarcado() {
    if (!chkEnviaArquivo->isChecked() || rgSistema->ItemIndex() != TecnoSpeed) return;
    // Raising, rather than returning, makes enviaCupom stop before the write; a plain return would
    // record the coupon without the requested sending.
    if (idLoja <= 0)
        throw ivelo::Exception(QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
    EnviaArquivo(idLoja, Cupom->xml);
}

// Runs inside the transaction opened by enviaCupom and does not commit. Anything raised here
// leaves before Commit is reached and is shown by that caller.
void TfrmImportarNota::gravaCupom(const DocFiscal& doc, bool insere) {
    db::StoredProc sp(DM->ADOConnection1, insere ? QStringLiteral("SPIfisCupomFiscal_IMPORTACAO")
                                                 : QStringLiteral("spufisCupomFiscal_IMPORTACAO"));
    db::Param& id = sp.ParamByName(QStringLiteral("@idCupomFiscal"));
    id.Value = insere ? QVariant() : QVariant(doc.idCupomFiscal);
    // On insert the key goes in null and the parameter is two-way, so the procedure can hand back
    // the new key; on update it only says which row to change.
    if (insere) id.Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@cdCupomFiscal")).Value = Cupom->nCFe;
    sp.ParamByName(QStringLiteral("@chCupomFiscal")).Value = Cupom->chave;
    sp.ParamByName(QStringLiteral("@idVenda")).Value = doc.idVenda;
    // The user and event date are set only for a new row. The coupon supplies just a date, so the
    // event is recorded at midnight of that day.
    if (insere) {
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = TGeral::RetornaNulo(doc.idUsuario);
        sp.ParamByName(QStringLiteral("@dtEvento")).Value =
                QDateTime(Cupom->dtEmissao, QTime(0, 0));
    }
    sp.ExecProc();
    sp.ExigeChave(QStringLiteral("O cupom não foi gravado: a chave já está registrada em outro "
                                 "cupom, ou a venda não existe mais."));
}

// The entry is a copy: reloading the sales replaces the list it came from.
void TfrmImportarNota::enviaCupom(DocFiscal doc, bool insere) {
    try {
        enviaSeMarcado();
        db::TransactionGuard tx(DM->ADOConnection1);
        gravaCupom(doc, insere);
        // Commit stays inside the try, so a failure here is also reported and the success message
        // is not shown.
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    Local->MSG_OK(QStringLiteral("Cupom Enviado com sucesso!!"));
    CarregaVendas(cmbPessoa->currentData().toInt());
}

void TfrmImportarNota::btnEnviarCupomClick() {
    const DocFiscal* doc = docEscolhido();
    if (!doc) return;
    // This button asks for a new coupon row whatever coupon the chosen entry already has; changing
    // an existing row is the work of "Corrigir Evento".
    enviaCupom(*doc, true);
}

void TfrmImportarNota::btnCorrigirEventoClick() {
    const DocFiscal* doc = docEscolhido();
    if (!doc) return;
    const DocFiscal escolhido = *doc;
    const bool tecnoSpeed = rgSistema->ItemIndex() == TecnoSpeed;
    if (tecnoSpeed && escolhido.idCupomFiscal <= 0) {
        Local->MSG_OK(QStringLiteral("Não Encontrado Evento pro Cupom Fiscal Informado!"), true);
        return;
    }
    // Enotas with no coupon inserts; Enotas with coupon 7 updates it. TecnoSpeed can only update,
    // as an entry without a coupon was turned away above.
    enviaCupom(escolhido, !tecnoSpeed && escolhido.idCupomFiscal <= 0);
}

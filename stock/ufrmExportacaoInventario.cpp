/*
 * Takes a snapshot of the stock of chosen stores and product groups up to a date, under a named
 * accountant, and later writes it out as one SPED text file per store. A new record starts in
 * tbtIncluiClick, which fills both tick lists. Saving needs ValidaGravacao to pass, SetInsert to
 * fill the header, SetKey to fetch the new key and GravaDetalhes to write the lines under it.
 * SetFields shows a stored record with its own stores and groups locked. ChaveID ties these steps
 * together: the list builders and GravaDetalhes read it, so it must hold the right inventory
 * before they run.
 */
#include "ufrmExportacaoInventario.h"
#include "FiltroEstoque.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/FiltroRelatorio.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Returns the ids of the ticked rows in display order, or an empty list when none is ticked, which
// ValidaGravacao uses to refuse a save. It reads the id from the UserRole data of column 0, so
// whoever fills a list must store it there.
QList<int> marcadosInventario(const QTreeWidget* lsv) {
    QList<int> ids;
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        if (lsv->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << lsv->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return ids;
}

// Trims the text so that padded database columns neither reach the screen nor the SPED fields. The
// name is read as Latin-1 and must match a column or alias of the query passed in.
QString campoInventario(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
}

} // namespace

// Builds the two pages in code: the accountant, date and note on the main page, the stores and
// groups on a second one. The lists stay empty here; they are filled when a record is started,
// shown or exported.
TfrmExportacaoInventario::TfrmExportacaoInventario(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmExportacaoInventario"));
    setWindowTitle(QStringLiteral("Exportação do Inventário"));
    SPI.setProcedureName(QStringLiteral("SPIfisInventario"));
    SPD.setProcedureName(QStringLiteral("SPDfisInventario"));
    Localiza.Adiciona(QStringLiteral("Contador"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("CRC"), QStringLiteral("I.nnInscricao"));
    Documento = true;
    tbtInclui->setText(QStringLiteral("&Nova"));
    tbtBaixarArquivo = new QToolButton(this);
    tbtBaixarArquivo->setObjectName(QStringLiteral("tbtBaixarArquivo"));
    tbtBaixarArquivo->setText(QStringLiteral("Baixar Arq."));
    tbtBaixarArquivo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addWidget(tbtBaixarArquivo);

    auto* g = new QGridLayout(tbsPrincipal);
    auto* gbContador = new QGroupBox(QStringLiteral("Contador"), tbsPrincipal);
    gbContador->setObjectName(QStringLiteral("gbContador"));
    auto* gc = new QGridLayout(gbContador);
    // The name and address boxes only display what MontaContador reads from the person's record.
    // What is saved is idPessoa, along with the CRC and the office CNPJ, which belong to the
    // inventory itself.
    edtNomeContador =
            NovoEditLeitura(gbContador, "edtNomeContador", QStringLiteral("Nome do Contabilista"));
    btnContador = NovoBotao(gbContador, "btnContador", QStringLiteral("Localizar contabilista"),
                            QStringLiteral("..."));
    btnLimpaContador = NovoBotao(gbContador, "btnLimpaContador",
                                 QStringLiteral("Limpar contabilista"), QStringLiteral("X"));
    // The name and its two buttons are wrapped in one widget because Celula places a single widget
    // in the cell. The stretch of 1 gives the spare width to the name, and the zero margins keep
    // it level with its neighbours.
    auto* nome = new QHBoxLayout;
    nome->setContentsMargins(0, 0, 0, 0);
    auto* nomeW = new QWidget(gbContador);
    nomeW->setLayout(nome);
    nome->addWidget(edtNomeContador, 1);
    nome->addWidget(btnContador);
    nome->addWidget(btnLimpaContador);
    Celula(gc, 0, 0, QStringLiteral("Nome do Contabilista:"), nomeW, 3);
    edtCPF = NovoEditLeitura(gbContador, "edtCPF", QStringLiteral("CPF"), 14);
    Celula(gc, 0, 3, QStringLiteral("CPF:"), edtCPF);
    edtLogradouro = NovoEditLeitura(gbContador, "edtLogradouro", QStringLiteral("Logradouro"));
    Celula(gc, 2, 0, QStringLiteral("Logradouro:"), edtLogradouro, 2);
    edtNumero = NovoEditLeitura(gbContador, "edtNumero", QStringLiteral("Nº"), 8);
    Celula(gc, 2, 2, QStringLiteral("Nº:"), edtNumero);
    edtComplemento = NovoEditLeitura(gbContador, "edtComplemento", QStringLiteral("Complemento"));
    Celula(gc, 2, 3, QStringLiteral("Complemento:"), edtComplemento);
    edtBairro = NovoEditLeitura(gbContador, "edtBairro", QStringLiteral("Bairro"));
    Celula(gc, 4, 0, QStringLiteral("Bairro:"), edtBairro);
    edtCidade = NovoEditLeitura(gbContador, "edtCidade", QStringLiteral("Cidade"));
    Celula(gc, 4, 1, QStringLiteral("Cidade:"), edtCidade);
    edtUF = NovoEditLeitura(gbContador, "edtUF", QStringLiteral("UF"), 2);
    Celula(gc, 4, 2, QStringLiteral("UF:"), edtUF);
    edtCRC = NovoEdit(gbContador, "edtCRC", QStringLiteral("CRC"), 50);
    Celula(gc, 6, 0, QStringLiteral("CRC:"), edtCRC);
    edtCNPJ = NovoEditMascara(gbContador, "edtCNPJ", QStringLiteral("CNPJ escritório"),
                              QStringLiteral("!99.999.999/9999-99;0;_"));
    Celula(gc, 6, 1, QStringLiteral("CNPJ escritório:"), edtCNPJ);
    g->addWidget(gbContador, 0, 0, 1, 2);
    dtpInventario =
            NovoCampo<QDateEdit>(tbsPrincipal, "dtpInventario", QStringLiteral("Data Inventário"));
    dtpInventario->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpInventario->setCalendarPopup(true);
    Celula(g, 1, 0, QStringLiteral("Data Inventário:"), dtpInventario);
    mmoObservacao =
            NovoCampo<QPlainTextEdit>(tbsPrincipal, "mmoObservacao", QStringLiteral("Observação"));
    Celula(g, 3, 0, QStringLiteral("Observação:"), mmoObservacao, 2);

    tbsLojas = new QWidget;
    tbsLojas->setObjectName(QStringLiteral("tbsLojas"));
    pgcDados->addTab(tbsLojas, QStringLiteral("Lojas"));
    QtdAbasFixas = 2;
    auto* gl = new QHBoxLayout(tbsLojas);
    auto* cl = new QVBoxLayout;
    cl->addWidget(new QLabel(QStringLiteral("Lojas da Exportação"), tbsLojas));
    lsvLojas = NovaLista(
            tbsLojas, "lsvLojas",
            {QStringLiteral("Loja"), QStringLiteral("Razão Social"), QStringLiteral("Qt. Itens")});
    cl->addWidget(lsvLojas);
    gl->addLayout(cl, 2);
    auto* cg = new QVBoxLayout;
    cg->addWidget(new QLabel(QStringLiteral("Grupos de produtos:"), tbsLojas));
    lsvGrupos =
            NovaLista(tbsLojas, "lsvGrupos", {QStringLiteral("Código"), QStringLiteral("Grupo")});
    cg->addWidget(lsvGrupos);
    gl->addLayout(cg, 1);

    Liga(btnContador, &QToolButton::clicked, [this] { btnContadorClick(); });
    Liga(btnLimpaContador, &QToolButton::clicked, [this] { LimpaContador(); });
    Liga(tbtBaixarArquivo, &QToolButton::clicked, [this] { tbtBaixarArquivoClick(); });
    resize(820, 560);
}

// The columns chosen here feed the grid in SetVisible, the boxes in SetFields and the key read by
// tbtBaixarArquivoClick, so a column dropped here breaks those. The inner join means an inventory
// is listed only if its person is found in vwPessoa.
void TfrmExportacaoInventario::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT I.idInventario, I.cdInventario, I.dtInventario, "
                              "I.nnInscricao, I.cdCNPJ, I.dsObservacao, "
                              "I.dtRegistro, I.idPessoa, P.nmPessoa "
                              "FROM fisInventario I JOIN vwPessoa P ON P.idPessoa = I.idPessoa"),
               QStringLiteral("I.idInventario"), QStringLiteral("I.dtRegistro, I.idInventario"),
               PreencherCampos);
}

// Puts both lists back in the state for a new inventory: stores unticked, groups ticked, both open
// to change. No inventory key is read in this mode.
void TfrmExportacaoInventario::RetornaDados() {
    MontaLojasInventario(false);
    MontaGruposInventario(false);
}

void TfrmExportacaoInventario::SetVisible() {
    // Clearing first keeps the columns from piling up if this runs more than once.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdInventario"), QStringLiteral("Nº Exportação"), 80});
    dbg->addColumn({QStringLiteral("nmPessoa"), QStringLiteral("Contador"), 250});
    // The date column is built apart from the others because its format has to be set before it is
    // added.
    db::GridColumn data{QStringLiteral("dtInventario"), QStringLiteral("Data"), 65};
    data.format = db::ColumnFormat::Date;
    dbg->addColumn(data);
    dbg->addColumn({QStringLiteral("dsObservacao"), QStringLiteral("Obeservação"), 250});
}

// Reads a comma-separated list of store ids from one parameter row. Spaces around an id are
// allowed, and parts that are empty or not a number are skipped: \"3, 7,,x\" gives 3 and 7. An
// empty result means no store is held back.
QList<int> TfrmExportacaoInventario::LojasExcluidas() {
    const QString lista =
            DM->ADOConnection1
                    ->scalar(QStringLiteral(
                                     "SELECT vlTexto FROM tbgParametro WHERE idParametro = %1")
                                     .arg(ParametroLojasExcluidas))
                    .toString();
    QList<int> ids;
    for (const QString& p : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = p.trimmed().toInt(&ok);
        if (ok) ids << id;
    }
    return ids;
}

// Fills the store list in one of two modes. For a new inventory it offers the user's stores minus
// the excluded ones, unticked. For a stored one it shows the stores found in the lines of
// inventory ChaveID, ticked and locked. Both modes join segUsuarioLoja, so a store the user is not
// linked to stays out even when the inventory has lines for it.
void TfrmExportacaoInventario::MontaLojasInventario(bool gravado) {
    lsvLojas->clear();
    db::Query q(DM->ADOConnection1);
    // The user's stores; a stored inventory shows the stores of its lines.
    QString filtro;
    if (gravado)
        filtro = QStringLiteral(
                " AND L.idLoja IN (SELECT PL.idLoja FROM fisInventarioProduto IP JOIN "
                "estProdutoLoja PL "
                "ON PL.idProdutoLoja = IP.idProdutoLoja WHERE IP.idInventario = :inv)");
    else {
        // The exclusion applies only to new inventories, so a store excluded later still appears
        // in the inventories that already contain it. The empty check avoids building a NOT IN
        // with no values.
        const QList<int> fora = LojasExcluidas();
        if (!fora.isEmpty())
            filtro = QStringLiteral(" AND L.idLoja NOT IN ") + db::Dialect::inList(fora);
    }
    // The condition 1 = 1 lets the filter start with AND or be left empty. The quantity column
    // sums all accounting movements of the store with no date limit, so it is a guide for choosing
    // stores and not the quantity the snapshot will hold; COALESCE shows 0 for a store without
    // movements.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT L.idLoja, L.cdLoja, L.nmLoja, UPPER(L.nmRazaoSocial) AS nmRazaoSocial, "
                    "COALESCE((SELECT SUM(C.qtProduto) FROM vwEstoqueMovimentoContabil C WHERE "
                    "C.idLoja = L.idLoja), 0) "
                    "AS qtItens FROM vwLoja L "
                    "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
                    "WHERE 1 = 1") +
            filtro + QStringLiteral(" ORDER BY UPPER(L.nmRazaoSocial), L.cdLoja"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    // The :inv parameter exists in the SQL only in the stored mode, so it is set under the same
    // condition that added it.
    if (gravado) q.ParamByName(QStringLiteral("inv")).Value = ChaveID;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(lsvLojas, {campoInventario(q, "nmLoja"),
                                                  campoInventario(q, "nmRazaoSocial"),
                                                  campoInventario(q, "qtItens")});
        // The id travels with the row, since the visible columns show only names and a quantity.
        // marcadosInventario and tbtBaixarArquivoClick both read it back from here.
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idLoja")).AsInteger());
        it->setCheckState(0, gravado ? Qt::Checked : Qt::Unchecked);
    }
    lsvLojas->setEnabled(!gravado);
}

// Works like MontaLojasInventario, with two differences: the groups are not limited by user, and
// they start ticked even for a new inventory, so the default is to count everything. For a stored
// inventory the groups come from the products as they are filed now, since the lines keep no group
// of their own.
void TfrmExportacaoInventario::MontaGruposInventario(bool gravado) {
    lsvGrupos->clear();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            QStringLiteral("SELECT G.idGrupo, G.nmGrupo FROM tbgGrupo G") +
            (gravado ? QStringLiteral(
                               " WHERE G.idGrupo IN (SELECT P.idGrupo FROM fisInventarioProduto IP "
                               "JOIN estProdutoLoja PL ON PL.idProdutoLoja = IP.idProdutoLoja "
                               "JOIN tbgProduto P ON P.idProduto = PL.idProduto WHERE "
                               "IP.idInventario = :inv)")
                     : QString()) +
            QStringLiteral(" ORDER BY G.nmGrupo"));
    if (gravado) q.ParamByName(QStringLiteral("inv")).Value = ChaveID;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvGrupos, {campoInventario(q, "idGrupo"), campoInventario(q, "nmGrupo")});
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idGrupo")).AsInteger());
        it->setCheckState(0, Qt::Checked);
    }
    lsvGrupos->setEnabled(!gravado);
}

// Opens the person form to pick the accountant. The form is owned by the unique_ptr and destroyed
// on return, so only the id leaves it. If the registry gives no form of the expected type, or no
// one is picked (id 0), the current accountant stays as it was.
void TfrmExportacaoInventario::btnContadorClick() {
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().create(QStringLiteral("TfrmCadPessoaFisica")));
    auto* f = dynamic_cast<TfrmCad_SP*>(w.get());
    if (!f) return;
    if (const int id = SelecionaNoCadastro(*this, *f)) MontaContador(id);
}

// Loads a person as the accountant. The boxes are cleared first and idPessoa is set only once a
// row is found, so an unknown id leaves the form without an accountant and ValidaGravacao refuses
// it. The clearing also empties the CRC and the CNPJ, so a caller that has values for them must
// set them afterwards, as SetFields does.
void TfrmExportacaoInventario::MontaContador(int id) {
    LimpaContador();
    db::Query q(DM->ADOConnection1);
    // The address is a left join, so a person without a street record can still be chosen.
    q.SQL.setText(QStringLiteral(
            "SELECT F.idPessoa, F.nmPessoa, F.cdCPF, F.nnEndereco, F.dsComplemento, "
            "E.nmLogradouro, "
            "E.nmBairro, E.nmCidade, E.sgEstado FROM vwPessoaFisica F "
            "LEFT JOIN vwEndereco E ON E.idLogradouro = F.idLogradouro WHERE F.idPessoa = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) return;
    idPessoa = id;
    edtNomeContador->setText(campoInventario(q, "nmPessoa"));
    edtCPF->setText(TGeral::FormataCPF(campoInventario(q, "cdCPF")));
    edtLogradouro->setText(campoInventario(q, "nmLogradouro"));
    edtNumero->setText(campoInventario(q, "nnEndereco"));
    edtBairro->setText(campoInventario(q, "nmBairro"));
    edtCidade->setText(campoInventario(q, "nmCidade"));
    edtUF->setText(campoInventario(q, "sgEstado"));
    edtComplemento->setText(campoInventario(q, "dsComplemento"));
}

void TfrmExportacaoInventario::LimpaContador() {
    // Zero stands for no accountant; resetting the boxes alone would leave the old person to be
    // saved.
    idPessoa = 0;
    for (QLineEdit* e : {edtNomeContador, edtCPF, edtLogradouro, edtNumero, edtBairro, edtCidade,
                         edtUF, edtComplemento, edtCRC, edtCNPJ})
        e->clear();
}

void TfrmExportacaoInventario::SetInsert() {
    // The procedure hands the key of the new header back through this parameter, and SetKey reads
    // it from there. As a plain input the key would be lost and the snapshot lines would have no
    // inventory to belong to.
    SPI.ParamByName(QStringLiteral("@idInventario")).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText().trimmed());
    SPI.ParamByName(QStringLiteral("@idPessoa")).Value = TGeral::RetornaNulo(QVariant(idPessoa));
    SPI.ParamByName(QStringLiteral("@nnInscricao")).Value =
            TGeral::RetornaNulo(edtCRC->text().trimmed());
    SPI.ParamByName(QStringLiteral("@cdCNPJ")).Value = TGeral::RetornaNulo(TextoMascara(edtCNPJ));
    // The date is sent as midnight, with no time of day. GravaDetalhes works out its own upper
    // limit from the same date box.
    SPI.ParamByName(QStringLiteral("@dtInventario")).Value =
            QDateTime(dtpInventario->date(), QTime(0, 0));
    SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
}

void TfrmExportacaoInventario::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idInventario")).Value = ChaveID;
}

// Must run after SPI has executed and before GravaDetalhes, which writes every line under ChaveID.
void TfrmExportacaoInventario::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idInventario")).Value.toInt();
}

// ChaveID is set first because the two list builders at the end filter by it. The CRC and CNPJ
// come after MontaContador, which clears them.
void TfrmExportacaoInventario::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idInventario")).AsInteger();
    MontaContador(QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger());
    edtCRC->setText(QRY->FieldByName(QStringLiteral("nnInscricao")).AsString().trimmed());
    edtCNPJ->setText(QRY->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed());
    mmoObservacao->setPlainText(
            QRY->FieldByName(QStringLiteral("dsObservacao")).AsString().trimmed());
    dtpInventario->setDate(QRY->FieldByName(QStringLiteral("dtInventario")).AsDateTime().date());
    MontaLojasInventario(true);
    MontaGruposInventario(true);
}

void TfrmExportacaoInventario::Foco() { edtNomeContador->setFocus(); }

// The base may decline to start an insert, and then Op is not i and the record on screen is left
// alone. Otherwise the form is emptied and the lists are reopened, as SetFields may have locked
// them. The proposed date follows the server's login date: a login in March 2024 gives 31/12/2023.
void TfrmExportacaoInventario::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    LimpaContador();
    // The last day of the year before the login's.
    dtpInventario->setDate(QDate(Local->dtServidor.date().year(), 1, 1).addDays(-1));
    MontaLojasInventario(false);
    MontaGruposInventario(false);
}

// Does not call the base, so this button never starts an edit. A stored inventory can be replaced
// only by deleting it and making a new one.
void TfrmExportacaoInventario::tbtAlteraClick() {
    Local->MSG_OK(QStringLiteral("Sem permissão para alterar"));
}

// Stops at the first missing item, so the user sees one message at a time. m_validado becomes true
// only when all checks pass, which lets tbtGravaClick tell a refused save from one that failed
// later.
bool TfrmExportacaoInventario::ValidaGravacao() {
    if (idPessoa == 0)
        return Recusa(QStringLiteral("Informe o nome do contabilista"), edtNomeContador);
    if (edtCRC->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Número de inscrição do contabilista no CPF"), edtCRC);
    if (marcadosInventario(lsvGrupos).isEmpty())
        return Recusa(QStringLiteral("Selecione ao menos um grupo de produtos"), lsvGrupos);
    if (marcadosInventario(lsvLojas).isEmpty())
        return Recusa(QStringLiteral("Selecione ao menos uma loja"), lsvLojas);
    m_validado = true;
    return true;
}

// The snapshot, in the header's transaction: per ticked store, every stock row
// of the ticked groups whose movements up to the inventory date sum above 0,
// at the weighted average cost of those movements.
bool TfrmExportacaoInventario::GravaDetalhes() {
    const QList<int> lojas = marcadosInventario(lsvLojas);
    db::Query q(DM->ADOConnection1);
    // Two movements of 10 units at 2.00 and 5 at 3.50 give qt 15 and valor 37.50, hence an average
    // cost of 2.50. The HAVING clause drops rows with a sum of zero or less, so qt is at least 1
    // when CustoMedio receives it. The sale price is the product's present one, not that of the
    // inventory date.
    q.SQL.setText(QStringLiteral("SELECT C.idLoja, C.idProdutoLoja, SUM(C.qtProduto) AS qt, "
                                 "SUM(C.qtProduto * C.vlCusto) AS valor, "
                                 "COALESCE(P.vlVenda, 0) AS vlVenda "
                                 "FROM vwEstoqueMovimentoContabil C JOIN tbgProduto P ON "
                                 "P.idProduto = C.idProduto "
                                 "WHERE C.dtMovimento < :fim AND C.idProdutoLoja IS NOT NULL") +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"),
                                               marcadosInventario(lsvGrupos)) +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("C.idLoja"), lojas) +
                  QStringLiteral(" GROUP BY C.idLoja, C.idProdutoLoja, P.dsProduto, P.vlVenda "
                                 "HAVING SUM(C.qtProduto) > 0 "
                                 "ORDER BY C.idLoja, P.dsProduto, C.idProdutoLoja"));
    // The limit is midnight of the following day and the comparison is strict, so movements at any
    // hour of the inventory date count. For 31/12/2023 the limit is 01/01/2024 00:00, and a sale
    // at 18:30 on the 31st is included.
    q.ParamByName(QStringLiteral("fim")).Value =
            QDateTime(dtpInventario->date().addDays(1), QTime(0, 0));
    q.Open();
    // One query serves all stores. For each store the result is rewound and rows of other stores
    // are skipped, so the lines are written in the order of the store list, and by product
    // description within a store. If no row qualifies, nothing is inserted and the method still
    // returns true.
    for (const int loja : lojas) {
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName(QStringLiteral("idLoja")).AsInteger() != loja) continue;
            const qint64 qt = q.FieldByName(QStringLiteral("qt")).AsLargeInt();
            db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestInventarioProduto"));
            sp.ParamByName(QStringLiteral("@idInventario")).Value = ChaveID;
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value =
                    q.FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
            sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
            sp.ParamByName(QStringLiteral("@vlCusto")).Value =
                    filtroestoque::CustoMedio(q.FieldByName(QStringLiteral("valor")).AsCurrency(),
                                              qt)
                            .toVariant();
            sp.ParamByName(QStringLiteral("@vlVenda")).Value =
                    q.FieldByName(QStringLiteral("vlVenda")).AsCurrency().toVariant();
            // The total comes from the summed value and not from quantity times cost, which would
            // carry the rounding of the average. With 3 units worth 10.00, a cost rounded to 3.33
            // would give back only 9.99.
            sp.ParamByName(QStringLiteral("@vlTotal")).Value =
                    q.FieldByName(QStringLiteral("valor"))
                            .AsCurrency()
                            .roundedToCents()
                            .toVariant();
            sp.ExecProc();
        }
    }
    return true;
}

// The header and its snapshot are one transaction (the base's save); the
// user hears of the outcome once it is committed or rolled back.
void TfrmExportacaoInventario::tbtGravaClick() {
    // Op is read before the base runs because the save changes it. m_validado is cleared so that a
    // pass from an earlier attempt cannot count for this one.
    const bool inserindo = Op == TOperacao::i;
    m_validado = false;
    TfrmCad_SPMestreDetalhe::tbtGravaClick();
    // If validation refused the save, the user has already been told why, and a second message
    // would call it an error.
    if (!inserindo || !m_validado) return;
    // Back in browse state (b) means the save went through; any other state means it did not
    // complete.
    if (Op == TOperacao::b)
        Local->MSG_OK(QStringLiteral("Inventário gravado com sucesso!"));
    else
        Local->MSG_OK(QStringLiteral("Erro ao gerar o inventário!"), true);
}

// Gathers all that one store's file needs: the header, the store, the accountant and the store's
// lines. The store is joined by parameter alone, so the header query gives one row that combines
// the inventory with that store. If either is not found, the result is an empty Inventario, which
// is left to sped::GeraLinhas to judge.
sped::Inventario TfrmExportacaoInventario::DadosSped(int idInventario, int idLoja) {
    sped::Inventario inv;
    db::Query q(DM->ADOConnection1);
    // Left joins: what is missing is named by the file's checks, not lost in an empty result.
    q.SQL.setText(QStringLiteral("SELECT I.dtInventario, I.nnInscricao, I.cdCNPJ AS "
                                 "cdCNPJEscritorio, L.nmRazaoSocial, L.cdCNPJ, L.sgEstado, L.cdIE, "
                                 "CL.cdCidade AS cdMunicipio, L.cdIM, L.nmLoja, L.cdCEP, "
                                 "L.nmLogradouro, L.nnEndereco, L.dsComplemento, L.nmBairro, "
                                 "L.cdTelefoneC1, L.dsEmail, L.aliqICMS, F.nmPessoa, F.cdCPF, "
                                 "F.nnEndereco AS nnEnderecoC, F.dsComplemento AS dsComplementoC, "
                                 "F.cdTelefoneC1 AS cdTelefoneC, F.dsEmail AS dsEmailC, E.cdCEP AS "
                                 "cdCEPC, E.nmLogradouro AS nmLogradouroC, "
                                 "E.nmBairro AS nmBairroC, CE.cdCidade AS cdMunicipioC "
                                 "FROM fisInventario I "
                                 "JOIN vwLoja L ON L.idLoja = :loja "
                                 "LEFT JOIN tbgCidade CL ON CL.idCidade = L.idCidade "
                                 "LEFT JOIN vwPessoaFisica F ON F.idPessoa = I.idPessoa "
                                 "LEFT JOIN vwEndereco E ON E.idLogradouro = F.idLogradouro "
                                 "LEFT JOIN tbgCidade CE ON CE.idCidade = E.idCidade "
                                 "WHERE I.idInventario = :inv"));
    q.ParamByName(QStringLiteral("loja")).Value = idLoja;
    q.ParamByName(QStringLiteral("inv")).Value = idInventario;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) return inv;
    inv.dtInventario = q.FieldByName(QStringLiteral("dtInventario")).AsDateTime().date();
    // These values are matched to the fields of the struct by position. Nearly all are strings, so
    // two swapped entries would still compile and put the wrong data in the file; keep the order
    // in step with the struct. The same holds for the accountant and the items below.
    inv.loja = {campoInventario(q, "nmRazaoSocial"), campoInventario(q, "cdCNPJ"),
                campoInventario(q, "sgEstado"),      campoInventario(q, "cdIE"),
                campoInventario(q, "cdMunicipio"),   campoInventario(q, "cdIM"),
                campoInventario(q, "nmLoja"),        campoInventario(q, "cdCEP"),
                campoInventario(q, "nmLogradouro"),  campoInventario(q, "nnEndereco"),
                campoInventario(q, "dsComplemento"), campoInventario(q, "nmBairro"),
                campoInventario(q, "cdTelefoneC1"),  campoInventario(q, "dsEmail"),
                campoInventario(q, "aliqICMS")};
    inv.contador = {campoInventario(q, "nmPessoa"),    campoInventario(q, "cdCPF"),
                    campoInventario(q, "nnInscricao"), campoInventario(q, "cdCNPJEscritorio"),
                    campoInventario(q, "cdCEPC"),      campoInventario(q, "nmLogradouroC"),
                    campoInventario(q, "nnEnderecoC"), campoInventario(q, "dsComplementoC"),
                    campoInventario(q, "nmBairroC"),   campoInventario(q, "cdTelefoneC"),
                    campoInventario(q, "dsEmailC"),    campoInventario(q, "cdMunicipioC")};
    db::Query i(DM->ADOConnection1);
    // The inventory lines name no store, so it is reached through estProdutoLoja. The line id
    // closes the sort so that products with the same group and description keep a fixed order from
    // one export to the next.
    i.SQL.setText(QStringLiteral("SELECT P.cdReferencia, P.dsProduto, P.sgUnidade, P.NCM, "
                                 "G.nmGrupo, IP.qtProduto, IP.vlCusto, "
                                 "P.cdProduto, IP.vlTotal "
                                 "FROM fisInventarioProduto IP "
                                 "JOIN estProdutoLoja PL ON PL.idProdutoLoja = IP.idProdutoLoja "
                                 "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                                 "LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                                 "WHERE IP.idInventario = :inv AND PL.idLoja = :loja "
                                 "ORDER BY G.nmGrupo, P.dsProduto, IP.idInventarioProduto"));
    i.ParamByName(QStringLiteral("loja")).Value = idLoja;
    i.ParamByName(QStringLiteral("inv")).Value = idInventario;
    Local->AbreConexao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        sped::Item item{campoInventario(i, "cdReferencia"),
                        campoInventario(i, "dsProduto"),
                        campoInventario(i, "sgUnidade"),
                        campoInventario(i, "NCM"),
                        campoInventario(i, "nmGrupo"),
                        i.FieldByName(QStringLiteral("qtProduto")).AsLargeInt(),
                        i.FieldByName(QStringLiteral("vlCusto")).AsCurrency(),
                        campoInventario(i, "cdProduto")};
        // Inventories taken before the book value was kept: quantity x unit cost.
        if (!i.FieldByName(QStringLiteral("vlTotal")).IsNull())
            item.vlTotal = i.FieldByName(QStringLiteral("vlTotal")).AsCurrency();
        inv.itens << item;
    }
    return inv;
}

// Writes the file of one store of inventory m_idInventarioSped, which tbtBaixarArquivoClick sets
// beforehand. The number n only goes into the suggested file name. It returns false, after telling
// the user, when the data does not pass, the dialog is cancelled or the writing fails.
bool TfrmExportacaoInventario::GeraArquivoSped(int idLoja, int n) {
    const sped::Inventario inv = DadosSped(m_idInventarioSped, idLoja);
    const sped::Arquivo arquivo = sped::GeraLinhas(inv);
    // The data is checked before the dialog opens, so the user is not asked for a path for a file
    // that cannot be made.
    if (!arquivo.ok()) {
        Local->MSG_OK(QStringLiteral("Erro ao gerar!\r\r") + arquivo.erro, true);
        return false;
    }
    InputRequest r;
    r.kind = InputKind::SaveFile;
    r.title = QStringLiteral("Salvar arquivo do SPED");
    r.initial = sped::NomeArquivo(n, inv.dtInventario);
    r.filter = QStringLiteral("Documento de texto (*.txt)");
    const std::optional<QString> caminho = DialogSeam::input(r);
    if (!caminho || caminho->isEmpty()) {
        Local->MSG_OK(QStringLiteral("Exportação cancelada pelo usuário!"));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure
    // halfway leaves an existing file of that name untouched.
    QSaveFile f(*caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(sped::Conteudo(arquivo.linhas)) < 0 ||
        !f.commit()) {
        Local->MSG_OK(QStringLiteral("Erro ao gravar o arquivo ") + *caminho +
                              QStringLiteral(":\r\r") + f.errorString(),
                      true);
        return false;
    }
    return true;
}

// Exports the inventory selected in the grid, one file per store, asking for a path each time.
void TfrmExportacaoInventario::tbtBaixarArquivoClick() {
    if (!TemRegistros() || QRY->FieldByName(QStringLiteral("idInventario")).AsInteger() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhuma exportação selecionada!"));
        return;
    }
    m_idInventarioSped = QRY->FieldByName(QStringLiteral("idInventario")).AsInteger();
    // MontaLojasInventario takes its inventory from ChaveID, which may differ from the grid's
    // current row. The key is lent for this one call and then put back, so later operations on the
    // form still use their own. The store list on screen is left showing the exported inventory,
    // ticked and locked.
    const int chave = ChaveID;
    ChaveID = m_idInventarioSped;
    MontaLojasInventario(true);
    ChaveID = chave;
    QList<int> lojas;
    for (int i = 0; i < lsvLojas->topLevelItemCount(); ++i)
        lojas << lsvLojas->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    // Files are numbered from 1 while the list counts from 0, hence n - 1. The first failure or
    // cancel ends the run; with three stores and a cancel at the second, the first file stays on
    // disk and the third is not offered.
    for (int n = 1; n <= lojas.size(); ++n)
        if (!GeraArquivoSped(lojas[n - 1], n)) break;
}

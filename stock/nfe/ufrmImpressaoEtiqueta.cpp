/*
 * Builds and prints product labels from one of two sources: the items of a fiscal note, or a list
 * the user fills product by product. MontaProdutos loads a note into the grid and sets idNota;
 * BuscarProduto, EscolheLoja and Adicionar together fill the list. Imprimir asks Etiquetas for one
 * record per label, turns them into rows with Dataset and feeds those to a report layout picked by
 * the alignment box. idNota decides the source, nonzero for the grid and zero for the list, so
 * switching tabs clears the side being left. The destination shop sits in a process-wide static.
 */
#include "ufrmImpressaoEtiqueta.h"
#include "ufrmLocalizaNF.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/IniFile.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Positions of the grid columns. They must keep the order of the captions in MontaColunas, since
// MontaProdutos writes and Etiquetas reads the cells by these numbers.
enum ColunaNota { cnCodigo, cnDescricao, cnReferencia, cnPreco, cnQtd, cnLoja };
enum ColunaLista { clCodigo, clDescricao, clReferencia, clPreco, clQtd, clLoja };

// Every label shows its price the same way, with the currency sign.
QString preco(Currency v) {
    return QStringLiteral("R$ ") + regional::formatGrouped(v.toDouble(), 2);
}

// Makes a cell the user can read and select but not edit. The quantity and shop cells are built
// without it, so they stay editable and Etiquetas prints what they hold at that moment.
QTableWidgetItem* fixa(const QString& texto) {
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

} // namespace

// Function-local static, so the chosen shop outlives the form and FormShow can put it back the
// next time. It is returned by reference: EscolheLoja assigns through it, and idLoja == 0 means no
// shop is chosen.
TfrmImpressaoEtiqueta::LojaDestino& TfrmImpressaoEtiqueta::Destino() {
    static LojaDestino d;
    return d;
}

TfrmImpressaoEtiqueta::TfrmImpressaoEtiqueta(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpressaoEtiqueta"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    auto* layout = new QVBoxLayout(this);
    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));

    // ---- NFe
    auto* nfe = new QWidget(pgcPrincipal);
    auto* ln = new QVBoxLayout(nfe);
    auto* bn = new QHBoxLayout;
    edtBuscaNF = NovoEdit(nfe, "edtBuscaNF", QStringLiteral("Buscar por:"));
    MaiusculasAoDigitar(edtBuscaNF);
    cmbFiltroNF = NovoCombo(nfe, "cmbFiltroNF", QStringLiteral("Filtro:"));
    cmbFiltroNF->addItems({QStringLiteral("Nº DA NOTA"), QStringLiteral("CHAVE DA NOTA")});
    btnLocalizaNF = new QPushButton(QStringLiteral("..."), nfe);
    btnLocalizaNF->setObjectName(QStringLiteral("btnLocalizaNF"));
    bn->addWidget(new QLabel(QStringLiteral("Buscar por:"), nfe));
    bn->addWidget(edtBuscaNF, 1);
    bn->addWidget(btnLocalizaNF);
    bn->addWidget(new QLabel(QStringLiteral("Filtro:"), nfe));
    bn->addWidget(cmbFiltroNF);
    ln->addLayout(bn);
    ln->addWidget(NovoTitulo(nfe, QStringLiteral("DETALHES DA NOTA ")));
    auto* gd = new QGridLayout;
    edtEmitente = NovoEditLeitura(nfe, "edtEmitente", QStringLiteral("Emitente"));
    edtDestinatario = NovoEditLeitura(nfe, "edtDestinatario", QStringLiteral("Destinatário"));
    edtCNPJEmitente = NovoEditLeitura(nfe, "edtCNPJEmitente", QStringLiteral("CNPJ do Emitente"));
    edtCNPJDestinatario =
            NovoEditLeitura(nfe, "edtCNPJDestinatario", QStringLiteral("CNPJ do Destinatário"));
    edtNumeroNota = NovoEditLeitura(nfe, "edtNumeroNota", QStringLiteral("Número da Nota"));
    edtEmissao = NovoEditLeitura(nfe, "edtEmissao", QStringLiteral("Data da Emissão"));
    int k = 0;
    for (QLineEdit* e : {edtEmitente, edtDestinatario, edtCNPJEmitente, edtCNPJDestinatario,
                         edtNumeroNota, edtEmissao}) {
        // Six fields go into three columns, stepping two grid rows at a time: k = 4
        // (edtNumeroNota) lands in row 2, column 1. The caption is read back from the tooltip, so
        // each field needs its tooltip by now.
        Celula(gd, (k / 3) * 2, k % 3, e->toolTip(), e);
        ++k;
    }
    ln->addLayout(gd);
    grdProdutos = new QTableWidget(0, 6, nfe);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    MontaColunas();
    ln->addWidget(grdProdutos, 1);
    pgcPrincipal->addTab(nfe, QStringLiteral("NFe"));

    // ---- Produto
    auto* prod = new QWidget(pgcPrincipal);
    auto* lp = new QVBoxLayout(prod);
    auto* bp = new QHBoxLayout;
    edtBuscaProduto = NovoEdit(prod, "edtBuscaProduto", QStringLiteral("Buscar por:"));
    cmbFiltroProduto = NovoCombo(prod, "cmbFiltroProduto", QStringLiteral("Filtro:"));
    cmbFiltroProduto->addItems({QStringLiteral("CÓDIGO"), QStringLiteral("REFERÊNCIA")});
    bp->addWidget(new QLabel(QStringLiteral("Buscar por:"), prod));
    bp->addWidget(edtBuscaProduto, 1);
    bp->addWidget(new QLabel(QStringLiteral("Filtro:"), prod));
    bp->addWidget(cmbFiltroProduto);
    lp->addLayout(bp);
    lp->addWidget(NovoTitulo(prod, QStringLiteral("DETALHES DO PRODUTO")));
    auto* gp = new QGridLayout;
    edtCodigo = NovoEditLeitura(prod, "edtCodigo", QStringLiteral("Código"));
    edtDescricao = NovoEditLeitura(prod, "edtDescricao", QStringLiteral("Descrição"));
    edtReferencia = NovoEditLeitura(prod, "edtReferencia", QStringLiteral("Referência"));
    edtPreco = NovoEditLeitura(prod, "edtPreco", QStringLiteral("Preço"));
    edtQtd = new TIntegerEdt(prod);
    edtQtd->setObjectName(QStringLiteral("edtQtd"));
    edtCdLoja = NovoEdit(prod, "edtCdLoja", QStringLiteral("Loja destinatária:"));
    SomenteDigitos(edtCdLoja);
    lblNmLoja = new QLabel(prod);
    lblNmLoja->setObjectName(QStringLiteral("lblNmLoja"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), prod);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    Celula(gp, 0, 0, QStringLiteral("Código"), edtCodigo);
    Celula(gp, 0, 1, QStringLiteral("Descrição"), edtDescricao, 2);
    Celula(gp, 0, 3, QStringLiteral("Referência"), edtReferencia);
    Celula(gp, 2, 0, QStringLiteral("Preço"), edtPreco);
    Celula(gp, 2, 1, QStringLiteral("Qtd"), edtQtd);
    Celula(gp, 2, 2, QStringLiteral("Loja destinatária:"), edtCdLoja);
    Celula(gp, 2, 3, QString(), lblNmLoja);
    gp->addWidget(btnAdicionar, 3, 4);
    lp->addLayout(gp);
    lsvProdutos = NovaLista(prod, "lsvProdutos",
                            {QStringLiteral("Código"), QStringLiteral("Descrição"),
                             QStringLiteral("Referência"), QStringLiteral("Preço"),
                             QStringLiteral("Qtd"), QStringLiteral("Loja")});
    lp->addWidget(lsvProdutos, 1);
    pgcPrincipal->addTab(prod, QStringLiteral("Produto"));
    layout->addWidget(pgcPrincipal, 1);

    auto* rodape = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral(" Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    chkVisualizar = NovaCaixa(this, "chkVisualizar", QStringLiteral("Visualizar Impressão"));
    chkAlinhamento = NovaCaixa(this, "chkAlinhamento", QStringLiteral("Alinhamento a esquerda"));
    pbEtiquetas = new QProgressBar(this);
    pbEtiquetas->setObjectName(QStringLiteral("pbEtiquetas"));
    pbEtiquetas->setValue(0);
    rodape->addWidget(btnImprimir);
    rodape->addWidget(chkVisualizar);
    rodape->addWidget(chkAlinhamento);
    rodape->addWidget(pbEtiquetas, 1);
    layout->addLayout(rodape);

    Liga(btnLocalizaNF, &QPushButton::clicked, [this] { LocalizaNF(); });
    Liga(edtBuscaNF, &QLineEdit::returnPressed, [this] { MontaProdutos(edtBuscaNF->text()); });
    Liga(edtBuscaProduto, &QLineEdit::returnPressed,
         [this] { BuscarProduto(edtBuscaProduto->text()); });
    Liga(edtCdLoja, &QLineEdit::returnPressed, [this] { EscolheLoja(); });
    Liga(btnAdicionar, &QPushButton::clicked, [this] { Adicionar(); });
    Liga(btnImprimir, &QPushButton::clicked, [this] { Imprimir(); });
    // Connected after both tabs are added, because QTabWidget emits currentChanged when the first
    // tab goes in and the handler would then touch a list not yet created. Going to the note tab
    // empties the picked products; going to the product tab resets idNota, without which Etiquetas
    // would go on reading the note's grid.
    connect(pgcPrincipal, &QTabWidget::currentChanged, this, [this](int aba) {
        if (aba == 0) {
            LimpaProduto();
            lsvProdutos->clear();
        } else {
            LimpaNota();
        }
    });
    resize(960, 560);
}

// Defined here, where Report.h is included: the unique_ptr to report::Report needs the complete
// type to destroy it, and the header has just a forward declaration.
TfrmImpressaoEtiqueta::~TfrmImpressaoEtiqueta() = default;

// One ini section for both the read in FormShow and the write in FormClose; if the two differed,
// the alignment would not be remembered.
QString TfrmImpressaoEtiqueta::SecaoIni() const { return Local->nmSistema; }

void TfrmImpressaoEtiqueta::FormShow() {
    TfrmSimples::FormShow();
    // A missing key reads as "0" and leaves the box unticked. Without an ini object the box keeps
    // its current state.
    if (Local->Ini)
        chkAlinhamento->setChecked(
                Local->Ini->ReadString(SecaoIni(), QStringLiteral("AlinhamentoEtiqueta"),
                                       QStringLiteral("0")) == QLatin1String("1"));
    MontaLojas();
    if (Destino().idLoja) {
        edtCdLoja->setText(QString::number(Destino().cdLoja));
        lblNmLoja->setText(Destino().nmLoja);
    }
    edtBuscaNF->setFocus();
}

void TfrmImpressaoEtiqueta::FormClose(QCloseEvent* e) {
    if (Local->Ini)
        Local->Ini->WriteString(SecaoIni(), QStringLiteral("AlinhamentoEtiqueta"),
                                chkAlinhamento->isChecked() ? QStringLiteral("1")
                                                            : QStringLiteral("0"));
    TfrmSimples::FormClose(e);
}

// Delete removes a row while the list itself has the focus; in an edit field the key must go on to
// the base class instead.
void TfrmImpressaoEtiqueta::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && focusWidget() == lsvProdutos) {
        e->accept();
        Evento([this] { RemoveLinha(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

void TfrmImpressaoEtiqueta::MontaColunas() {
    grdProdutos->setHorizontalHeaderLabels({QStringLiteral("C. de Barras"),
                                            QStringLiteral("Descrição"),
                                            QStringLiteral("Referência"), QStringLiteral("Preço"),
                                            QStringLiteral("Qtd"), QStringLiteral("Loja")});
    const int larguras[] = {90, 298, 120, 80, 50, 180};
    for (int c = 0; c < 6; ++c) grdProdutos->setColumnWidth(c, larguras[c]);
}

// Reads the shops once per form and keeps them in m_lojas, so EscolheLoja can look codes up
// without a query each time. An empty result is not remembered: the next call asks the database
// again.
void TfrmImpressaoEtiqueta::MontaLojas() {
    if (!m_lojas.isEmpty()) return;
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral("SELECT idLoja, cdLoja, nmLoja FROM tbgLoja ORDER BY nmLoja"));
    Local->AbreConexao(qry);
    for (qry.First(); !qry.Eof(); qry.Next())
        m_lojas << Loja{qry.FieldByName(QStringLiteral("idLoja")).AsInteger(),
                        qry.FieldByName(QStringLiteral("cdLoja")).AsInteger(),
                        qry.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed()};
}

void TfrmImpressaoEtiqueta::LimpaNota() {
    idNota = 0;
    edtBuscaNF->clear();
    for (QLineEdit* e : {edtEmitente, edtDestinatario, edtCNPJEmitente, edtCNPJDestinatario,
                         edtNumeroNota, edtEmissao})
        e->clear();
    grdProdutos->setRowCount(0);
}

// Forgets the product shown. With idProduto back at 0, Adicionar refuses until BuscarProduto finds
// another one. The list of products already added is untouched.
void TfrmImpressaoEtiqueta::LimpaProduto() {
    idProduto = 0;
    m_preco = Currency();
    for (QLineEdit* e : {edtCodigo, edtDescricao, edtReferencia, edtPreco}) e->clear();
    edtQtd->Clear();
}

void TfrmImpressaoEtiqueta::MontaProdutos(const QString& texto) {
    db::Query qry(DM->ADOConnection1);
    // One row per product line of the note's stock movements. The inner joins drop a note without
    // such lines, while the LEFT JOIN keeps one whose issuer is not in vwFornecedor, with null
    // supplier fields. The typed text travels as parameter :t; the filter choice merely switches
    // between two fixed conditions.
    qry.SQL.setText(QStringLiteral("SELECT P.cdProduto, P.dsProduto, P.cdReferencia, P.vlVenda, "
                                   "MP.qtProduto, L.nmLoja, L.cdCNPJ, "
                                   "N.idNota, N.cdNota, N.dtEmissao, F.nmFantasia, "
                                   "formatarCNPJ(F.cdCNPJ) AS cnpjFornecedor "
                                   "FROM fisNotaFiscal N "
                                   "JOIN estMovimento M ON M.idNota = N.idNota "
                                   "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                                   "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                                   "JOIN vwLoja L ON L.idLoja = N.idLoja "
                                   "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                                   "WHERE ") +
                    (cmbFiltroNF->currentIndex() == 1 ? QStringLiteral("N.chNota = :t")
                                                      : QStringLiteral("N.cdNota = :t")) +
                    QStringLiteral(" ORDER BY N.idNota, MP.idMovimentoProduto"));
    qry.ParamByName(QStringLiteral("t")).Value = texto.trimmed();
    Local->AbreConexao(qry);
    grdProdutos->setRowCount(0);
    // Reset before the check for an empty result, so a search without a hit cannot leave the
    // previous note's id behind and send Etiquetas to the grid.
    idNota = 0;
    qry.First();
    if (qry.Eof()) {
        grdProdutos->setRowCount(2);
        return;
    }
    // Reads the current row of qry. The heading fields therefore come from the first row, and the
    // loop further down starts on that same row, so the first product is not skipped.
    auto f = [&qry](const char* n) { return qry.FieldByName(QLatin1String(n)); };
    idNota = f("idNota").AsInteger();
    edtEmitente->setText(f("nmFantasia").AsString());
    edtDestinatario->setText(f("nmLoja").AsString());
    edtCNPJEmitente->setText(f("cnpjFornecedor").AsString());
    edtCNPJDestinatario->setText(TGeral::FormataCNPJ(f("cdCNPJ").AsString()));
    edtNumeroNota->setText(f("cdNota").AsString());
    edtEmissao->setText(f("dtEmissao").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    for (; !qry.Eof(); qry.Next()) {
        const int r = grdProdutos->rowCount();
        grdProdutos->insertRow(r);
        grdProdutos->setItem(r, cnCodigo, fixa(f("cdProduto").AsString().trimmed()));
        grdProdutos->setItem(r, cnDescricao, fixa(f("dsProduto").AsString().trimmed()));
        grdProdutos->setItem(r, cnReferencia, fixa(f("cdReferencia").AsString().trimmed()));
        grdProdutos->setItem(r, cnPreco, fixa(preco(f("vlVenda").AsCurrency())));
        // Quantity and shop are plain, editable cells: changing 10 to 3 prints three labels of
        // that product, and 0 prints none.
        grdProdutos->setItem(r, cnQtd, new QTableWidgetItem(f("qtProduto").AsString()));
        grdProdutos->setItem(r, cnLoja, new QTableWidgetItem(f("nmLoja").AsString().trimmed()));
    }
}

void TfrmImpressaoEtiqueta::LocalizaNF() {
    TfrmLocalizaNF dlg(this);
    if (Local->ShowModal(dlg) != mrOk || dlg.idNota == 0) return;
    // Index 1 is the access key filter. MontaProdutos reads the combo, so this has to be set
    // before the call, or the key would be compared with the note number.
    cmbFiltroNF->setCurrentIndex(1);
    edtBuscaNF->setText(dlg.chNota);
    MontaProdutos(dlg.chNota);
}

// Looks up one product by code or reference and holds it in idProduto and m_preco for Adicionar.
// Blank text is ignored, and a miss shows a message and returns before any product field is
// changed. When several products match, the one with the lowest idProduto is taken.
void TfrmImpressaoEtiqueta::BuscarProduto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return;
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral("SELECT idProduto, cdProduto, dsProduto, cdReferencia, vlVenda "
                                   "FROM tbgProduto WHERE ") +
                    (cmbFiltroProduto->currentIndex() == 1 ? QStringLiteral("cdReferencia = :t")
                                                           : QStringLiteral("cdProduto = :t")) +
                    QStringLiteral(" ORDER BY idProduto"));
    qry.ParamByName(QStringLiteral("t")).Value = t;
    Local->AbreConexao(qry);
    qry.First();
    if (qry.Eof()) {
        Local->MSG_OK(QStringLiteral("Nenhum produto encontrado!"));
        edtBuscaProduto->setFocus();
        return;
    }
    idProduto = qry.FieldByName(QStringLiteral("idProduto")).AsInteger();
    m_preco = qry.FieldByName(QStringLiteral("vlVenda")).AsCurrency();
    edtCodigo->setText(qry.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed());
    edtDescricao->setText(qry.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    edtReferencia->setText(qry.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed());
    edtPreco->setText(regional::formatGrouped(m_preco.toDouble(), 2));
    edtBuscaProduto->clear();
}

// Resolves the typed code to a shop and stores it in Destino. It runs on Enter, so digits typed
// without it do not change the destination.
void TfrmImpressaoEtiqueta::EscolheLoja() {
    MontaLojas();
    const int codigo = edtCdLoja->text().trimmed().toInt();
    for (const Loja& l : m_lojas) {
        // toInt gives 0 for empty or unreadable text, so 0 is kept from matching, even if a shop
        // were stored with that code.
        if (codigo != 0 && l.codigo == codigo) {
            Destino() = {l.id, l.codigo, l.nome};
            lblNmLoja->setText(l.nome);
            return;
        }
    }
    // An unknown code drops the earlier choice as well: Adicionar then refuses, instead of using a
    // shop the user has just tried to replace.
    Destino() = {};
    lblNmLoja->clear();
    edtCdLoja->selectAll();
}

// Puts the current product, quantity and shop into the list. Product and shop together identify a
// row: product 7 for shop 1 with 5 units, added again with 3, leaves a single row of 3, not 8,
// while the same product for shop 2 gets its own row.
void TfrmImpressaoEtiqueta::Adicionar() {
    if (edtQtd->Valor() <= 0) {
        Local->MSG_OK(QStringLiteral("Verifique a quantidade!"));
        edtQtd->setFocus();
        return;
    }
    if (Destino().idLoja == 0) {
        Local->MSG_OK(QStringLiteral("Verifique a loja destino!"));
        return;
    }
    if (idProduto == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum produto selecionado!"));
        edtBuscaProduto->setFocus();
        return;
    }
    bool achou = false;
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        QTreeWidgetItem* i = lsvProdutos->topLevelItem(r);
        if (i->data(clCodigo, Qt::UserRole).toInt() == idProduto &&
            i->data(clLoja, Qt::UserRole).toInt() == Destino().idLoja) {
            i->setText(clQtd, QString::number(edtQtd->Valor()));
            achou = true;
        }
    }
    if (!achou) {
        auto* i = new QTreeWidgetItem(
                lsvProdutos, {edtCodigo->text(), edtDescricao->text(), edtReferencia->text(),
                              regional::formatGrouped(m_preco.toDouble(), 2),
                              QString::number(edtQtd->Valor()), Destino().nmLoja});
        // Ids and the exact price go into UserRole data next to the visible text. The ids serve
        // the duplicate search above; the raw price lets Etiquetas rebuild the amount without
        // parsing a formatted string.
        i->setData(clCodigo, Qt::UserRole, idProduto);
        i->setData(clPreco, Qt::UserRole, static_cast<qlonglong>(m_preco.raw()));
        i->setData(clLoja, Qt::UserRole, Destino().idLoja);
    }
    LimpaProduto();
    // Shows the shop really in force, replacing digits typed in the field but not confirmed with
    // Enter.
    edtCdLoja->setText(Destino().idLoja ? QString::number(Destino().cdLoja) : QString());
    lblNmLoja->setText(Destino().nmLoja);
    edtBuscaProduto->setFocus();
}

void TfrmImpressaoEtiqueta::RemoveLinha() {
    QTreeWidgetItem* i = lsvProdutos->currentItem();
    if (!i) {
        Local->MSG_OK(QStringLiteral("Nenhum produto selecionado!"));
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja remover ?")) == mrYes) delete i;
}

// Brings a product code to 13 characters: "789" becomes "0000000000789", and a longer code keeps
// its first 13.
QString TfrmImpressaoEtiqueta::CodigoBarras(const QString& cdProduto) {
    const QString c = cdProduto.trimmed();
    return c.size() > 13 ? c.left(13) : c.rightJustified(13, QLatin1Char('0'));
}

// Expands the active source into one Etiqueta per label to print, so quantities 2, 0 and 3 give
// five entries in row order. *ok turns true at the very end; each refusal shows a message and
// returns an empty list with *ok still false.
QList<TfrmImpressaoEtiqueta::Etiqueta> TfrmImpressaoEtiqueta::Etiquetas(bool* ok) {
    *ok = false;
    QList<Etiqueta> etiquetas;
    if (idNota != 0) {
        for (int r = 0; r < grdProdutos->rowCount(); ++r) {
            auto texto = [this, r](int c) {
                // item() returns null for a cell that was not filled, which counts as empty text
                // here.
                return grdProdutos->item(r, c) ? grdProdutos->item(r, c)->text().trimmed()
                                               : QString();
            };
            bool inteiro = false;
            const int qtd = texto(cnQtd).toInt(&inteiro);
            // Text that is not a whole number, such as "1.5" or an empty cell, or a negative
            // number stops the whole job, so no partial batch is printed. Zero is allowed and
            // skips the product.
            if (!inteiro || qtd < 0) {
                Local->MSG_OK(QStringLiteral("Verifique a quantidade do produto %1!")
                                      .arg(texto(cnCodigo)));
                return {};
            }
            for (int n = 0; n < qtd; ++n)
                etiquetas << Etiqueta{CodigoBarras(texto(cnCodigo)), texto(cnDescricao),
                                      texto(cnReferencia), texto(cnPreco), texto(cnLoja)};
        }
    } else {
        if (lsvProdutos->topLevelItemCount() == 0) {
            Local->MSG_OK(QStringLiteral("Nenhuma registro selecionado!"));
            return {};
        }
        for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* i = lsvProdutos->topLevelItem(r);
            // Formatted again from the raw amount to get the currency sign, which the list's own
            // price column does not show.
            const QString valor =
                    preco(Currency::fromRaw(i->data(clPreco, Qt::UserRole).toLongLong()));
            for (int n = 0; n < i->text(clQtd).toInt(); ++n)
                etiquetas << Etiqueta{CodigoBarras(i->text(clCodigo)), i->text(clDescricao),
                                      i->text(clReferencia), valor, i->text(clLoja)};
        }
    }
    // Reached, for instance, when every quantity of the note was set to 0.
    if (etiquetas.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhuma etiqueta a imprimir: verifique as quantidades!"));
        return {};
    }
    *ok = true;
    return etiquetas;
}

// Turns the labels into report rows. Values are matched to the columns by position, so both lists
// must change together; dtRegistro gets a single space.
std::shared_ptr<report::TableDataSource>
TfrmImpressaoEtiqueta::Dataset(const QList<Etiqueta>& etiquetas) {
    auto t = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("cdProduto"), QStringLiteral("dsProduto"), QStringLiteral("refProduto"),
            QStringLiteral("vlVenda"), QStringLiteral("dtRegistro"), QStringLiteral("nmLoja")});
    t->reserve(etiquetas.size());
    for (const Etiqueta& e : etiquetas)
        t->appendRow(
                {e.cdProduto, e.dsProduto, e.refProduto, e.vlVenda, QStringLiteral(" "), e.nmLoja});
    return t;
}

// Runs the whole job: collect labels, load a layout, attach the data, preview or print. Each run
// that has labels replaces Relatorio with a fresh report, which stays alive as a member after the
// method returns.
void TfrmImpressaoEtiqueta::Imprimir() {
    bool ok = false;
    const QList<Etiqueta> etiquetas = Etiquetas(&ok);
    if (!ok) return;
    // The list has at least one entry here; QProgressBar would show a busy indicator for a range
    // of 0 to 0.
    pbEtiquetas->setRange(0, etiquetas.size());
    pbEtiquetas->setValue(0);
    const QString layout = chkAlinhamento->isChecked() ? QStringLiteral("EtiquetaEsquerda.fr3")
                                                       : QStringLiteral("EtiquetaDireita.fr3");
    Relatorio = std::make_unique<report::Report>();
    // For EtiquetaDireita.fr3 the fallback is the resource :/reports/EtiquetaDireita.ivr.
    if (!Local->CarregaRelatorio(layout, *Relatorio)) {
        // The layout built into the program stands in for a missing file; without
        // either, an empty report would print blank labels without a word.
        QFile embutido(QStringLiteral(":/reports/") +
                       QString(layout).replace(QStringLiteral(".fr3"), QStringLiteral(".ivr")));
        if (!embutido.open(QIODevice::ReadOnly)) {
            Local->MSG_OK(QStringLiteral("Layout de etiqueta não encontrado: %1").arg(layout),
                          true);
            return;
        }
        Relatorio->loadFromXml(embutido.readAll());
    }
    Relatorio->setDataset(QStringLiteral("Etiquetas"), Dataset(etiquetas));
    pbEtiquetas->setValue(etiquetas.size());
    if (chkVisualizar->isChecked())
        Relatorio->showPreview(this);
    else
        Relatorio->print(true, this);
    pbEtiquetas->setValue(0);
}

/*
 * Lists stock movements with their summed quantity and value, and shows one of them with its
 * product lines. MontaQry builds the list for the shops linked to the user, RetornaDados fills the
 * combos, and SetFields copies the current row to the data tab and has MontaProdutos load its
 * lines by ChaveID. A search by date takes one more step: btnLocalizaClick parses the masked text
 * into m_dtInicial and m_dtFinal before the base search goes on, and MontaQry binds them. Combos
 * and lines share qryDados, so one use must end before the next begins.
 */
#include "ufrmCadMovimento.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Regional.h"
#include "platform/db/ValorUnitario.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString dinheiro(double v) { return QStringLiteral("R$ ") + regional::formatGrouped(v, 2); }
} // namespace

TfrmCadMovimento::TfrmCadMovimento(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadMovimento"));
    setWindowTitle(QStringLiteral("Cadastro de Movimentos"));
    LinhasLista = 20;
    qryDados = new db::Query(DM->ADOConnection1, this);

    // This entry must stay the first one: MontaQry, cmbLocalizaPorChange and btnLocalizaClick
    // recognise the date search by index 0. The condition ignores the typed text and names two
    // parameters, which MontaQry binds.
    Localiza.Adiciona(QStringLiteral("Data"), [](const db::Dialect&, const QString&) {
        return QStringLiteral("M.dtMovimento >= :dtInicial AND M.dtMovimento < :dtFinal");
    });
    Localiza.Adiciona(QStringLiteral("Produto"), QStringLiteral("P.dsProduto"));
    Localiza.Adiciona(QStringLiteral("Código de Barras"), [](const db::Dialect&, const QString& p) {
        return QStringLiteral("P.cdProduto = ") + p;
    });
    Localiza.Adiciona(QStringLiteral("Loja"), QStringLiteral("L.nmLoja"));
    Localiza.Adiciona(QStringLiteral("Tipo de Movimento"), QStringLiteral("M.dsMovimento"));
    Liga(cmbLocalizaPor, &QComboBox::currentIndexChanged, [this] { cmbLocalizaPorChange(); });

    auto* layout = new QVBoxLayout(tbsDados);
    auto* form = new QFormLayout;
    cmbNmLoja = new QComboBox(tbsDados);
    cmbNmLoja->setObjectName(QStringLiteral("cmbNmLoja"));
    CmbTipoMovimento = new QComboBox(tbsDados);
    CmbTipoMovimento->setObjectName(QStringLiteral("CmbTipoMovimento"));
    edtMovimento = new QLineEdit(tbsDados);
    edtMovimento->setObjectName(QStringLiteral("edtMovimento"));
    mmoDescricao = new QPlainTextEdit(tbsDados);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->setMaximumHeight(70);
    edtTotal = new QLineEdit(tbsDados);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A browser: nothing on the data tab is edited.
    for (QLineEdit* e : {edtMovimento, edtTotal}) e->setReadOnly(true);
    mmoDescricao->setReadOnly(true);
    form->addRow(QStringLiteral("Loja"), cmbNmLoja);
    form->addRow(QStringLiteral("Tipo de Movimento"), CmbTipoMovimento);
    form->addRow(QStringLiteral("Cód. Movimento"), edtMovimento);
    form->addRow(QStringLiteral("Descrição "), mmoDescricao);
    form->addRow(QStringLiteral("Valor Total"), edtTotal);
    layout->addLayout(form);

    lsvProdutos = new QTreeWidget(tbsDados);
    lsvProdutos->setObjectName(QStringLiteral("lsvProdutos"));
    lsvProdutos->setRootIsDecorated(false);
    lsvProdutos->setHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Código de Barras"),
                                  QStringLiteral("Quantidade"), QStringLiteral("Valor"),
                                  QStringLiteral("Total")});
    lsvProdutos->header()->resizeSection(0, 260);
    layout->addWidget(lsvProdutos, 1);

    // The movements are written by the documents that cause them, never here.
    OcultarBarraSuperior();
    resize(720, 520);
}

// ------------------------------------------------------------------ browser

void TfrmCadMovimento::MontaQry(bool PreencherCampos) {
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // Every movement of the user's shops, with or without a supplier note.
    QRY->SQL.Add(QStringLiteral(
            "SELECT M.idMovimento, M.dtMovimento, NF.cdNota, M.idTipoMovimento, "
            "TM.dsTipoMovimento, "
            "SUM(MP.qtProduto) AS qtProduto, SUM(COALESCE(MP.vlTotal, ROUND(MP.qtProduto * "
            "MP.vlProduto, 2))) AS vlTotal, M.dsMovimento, M.idLoja, L.nmLoja "
            "FROM estMovimento M "
            "LEFT JOIN fisNotaFiscal NF ON NF.idNota = M.idNota "
            "JOIN estTipoMovimento TM ON TM.idTipoMovimento = M.idTipoMovimento "
            "JOIN tbgLoja L ON L.idLoja = M.idLoja "
            "JOIN segUsuarioLoja UL ON UL.idLoja = M.idLoja AND UL.idPessoa = :idUsuario "
            "LEFT JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
            "LEFT JOIN tbgProduto P ON P.idProduto = MP.idProduto"));
    // The inner join on segUsuarioLoja hides movements of shops the user has no row for. It counts
    // on one row per user and shop, since a second one would double the sums. The left joins keep
    // movements that have no note or no product lines.
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    // An always true condition, so that what follows can simply start with AND, as the key filter
    // does.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND M.idMovimento = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
        if (cmbLocalizaPor->currentIndex() == 0) {
            QRY->ParamByName(QStringLiteral("dtInicial")).Value = m_dtInicial;
            // The condition tests for less than dtFinal, so the day after is bound to take in the
            // whole last day. With a final date of 31/01/2024 the limit is 01/02/2024 at midnight,
            // and a movement of 31/01 at 18:30 is still found.
            QRY->ParamByName(QStringLiteral("dtFinal")).Value = m_dtFinal.addDays(1);
        }
    }
    // Each selected column that is not summed has to be repeated here, so a column added to the
    // SELECT list needs an entry too.
    QRY->SQL.Add(QStringLiteral("GROUP BY M.idMovimento, M.dtMovimento, NF.cdNota, "
                                "M.idTipoMovimento, TM.dsTipoMovimento, "
                                "M.dsMovimento, M.idLoja, L.nmLoja"));
    // The key breaks ties between movements of the same date and keeps their order stable.
    QRY->SQL.Add(QStringLiteral("ORDER BY M.dtMovimento DESC, M.idMovimento DESC") + LimiteLista());
}

void TfrmCadMovimento::RetornaDados() {
    // Offers the shops linked to the user, the same restriction that MontaQry puts on the list, so
    // a listed movement's shop is looked up among the user's own.
    MontaComboSQL(
            qryDados,
            QStringLiteral("SELECT L.idLoja, L.nmLoja FROM vwLoja L "
                           "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :u "
                           "ORDER BY L.nmLoja"),
            QStringLiteral("- LOJAS -"), QStringLiteral("idLoja"), QStringLiteral("nmLoja"),
            cmbNmLoja, 0, {{QStringLiteral("u"), Local->idUsuario}});
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idTipoMovimento, dsTipoMovimento FROM estTipoMovimento "
                                 "ORDER BY idTipoMovimento"),
                  QStringLiteral("- TIPOS DE MOVIMENTO -"), QStringLiteral("idTipoMovimento"),
                  QStringLiteral("dsTipoMovimento"), CmbTipoMovimento);
    // The lines on screen belong to the record shown before; SetFields brings the new ones through
    // MontaProdutos.
    lsvProdutos->clear();
}

void TfrmCadMovimento::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("dtMovimento"), QStringLiteral("Data"), 80, taLeftJustify,
                           dbg, 2);
    TGeral::AdicionaColuna(QStringLiteral("cdNota"), QStringLiteral("Nota"), 80, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("dsTipoMovimento"), QStringLiteral("Movimento"), 120,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("qtProduto"), QStringLiteral("Qtde"), 50, taCenter, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("vlTotal"), QStringLiteral("Total"), 80, taRightJustify,
                           dbg, 1);
}

void TfrmCadMovimento::SetFields() {
    // Set first, because the movement code below and the query in MontaProdutos both use it.
    ChaveID = QRY->FieldByName(QStringLiteral("idMovimento")).AsInteger();
    TGeral::LocalizaItemComboBox(cmbNmLoja, QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    TGeral::LocalizaItemComboBox(CmbTipoMovimento,
                                 QRY->FieldByName(QStringLiteral("idTipoMovimento")).AsInteger());
    edtMovimento->setText(QString::number(ChaveID));
    mmoDescricao->setPlainText(QRY->FieldByName(QStringLiteral("dsMovimento")).AsString());
    edtTotal->setText(regional::formatGrouped(
            QRY->FieldByName(QStringLiteral("vlTotal")).AsCurrency().toDouble(), 2));
    MontaProdutos();
}

// Fills the product list from the lines of the movement in ChaveID, in the order of their keys. A
// movement without lines leaves the list empty.
void TfrmCadMovimento::MontaProdutos() {
    lsvProdutos->clear();
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT MP.idProduto, P.dsProduto, P.cdProduto, MP.qtProduto, MP.vlProduto, "
            "MP.vlTotal FROM estMovimentoProduto MP JOIN tbgProduto P ON P.idProduto = "
            "MP.idProduto "
            "WHERE MP.idMovimento = :m ORDER BY MP.idMovimentoProduto"));
    qryDados->ParamByName(QStringLiteral("m")).Value = ChaveID;
    Local->AbreConexao(*qryDados);
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next()) {
        const int qt = qryDados->FieldByName(QStringLiteral("qtProduto")).AsInteger();
        const ValorUnitario valor = ValorUnitario::fromVariant(
                qryDados->FieldByName(QStringLiteral("vlProduto")).Value());
        auto* item = new QTreeWidgetItem(lsvProdutos);
        item->setText(0, qryDados->FieldByName(QStringLiteral("dsProduto")).AsString());
        // The product key travels with the row as hidden data, since no column shows it.
        item->setData(0, Qt::UserRole,
                      qryDados->FieldByName(QStringLiteral("idProduto")).AsInteger());
        item->setText(1, qryDados->FieldByName(QStringLiteral("cdProduto")).AsString());
        item->setText(2, QString::number(qt));
        // The unit value as the document gave it; the line total as the
        // document states it, or made to the cent.
        const db::Field total = qryDados->FieldByName(QStringLiteral("vlTotal"));
        item->setText(3, QStringLiteral("R$ ") + valor.formatado());
        // A null vlTotal means that the total is worked out from the unit value and the quantity:
        // 3 pieces at 2.50 give 7.50. A stated total is shown as it is, even when it differs from
        // that product. The list query follows the same rule with COALESCE.
        item->setText(4, dinheiro((total.IsNull() ? valor.totalLinha(Currency::fromInt(qt))
                                                  : total.AsCurrency())
                                          .toDouble()));
        for (int c = 2; c <= 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    qryDados->Close();
}

void TfrmCadMovimento::Foco() { cmbNmLoja->setFocus(); }

void TfrmCadMovimento::tbsDadosShow() {
    // The base runs first, as the lines below override the enabled state of the tab. A disabled
    // parent disables its children in Qt, which would stop the product list from scrolling.
    TfrmCad_SP::tbsDadosShow();
    // Read-only fields, but the product list must still scroll.
    tbsDados->setEnabled(true);
    // A combo box has no read-only mode like that of the line edits, so these two are disabled one
    // by one.
    for (QComboBox* c : {cmbNmLoja, CmbTipoMovimento}) c->setEnabled(false);
}

void TfrmCadMovimento::cmbLocalizaPorChange() {
    // The other search entries take free text, so they get an empty mask in place of the date
    // mask.
    ui::setEditMask(EdtTextoLocaliza,
                    cmbLocalizaPor->currentIndex() == 0 ? MascaraData : QString());
}

// Cuts both dates out of the masked text by fixed position. The first is stored before the second
// is checked, so a caller may use the pair only when the result is true.
bool TfrmCadMovimento::LePeriodo(QLineEdit* edit, QDate& inicial, QDate& final) {
    const QString texto = ui::maskEditText(edit);
    const struct {
        int posicao;
        // The offsets follow from MascaraData, where the backslash and the exclamation mark take
        // no place in the text. "De: " fills 0 to 3, the first date 4 to 13, then come two spaces,
        // "até:" and two more spaces, so the second date starts at 22. A change to the mask's
        // wording must be matched here.
        QDate* data;
        const char* mensagem;
    } datas[] = {{4, &inicial, "A data inicial foi digitada errada."},
                 {22, &final, "A data final foi digitada errada."}};
    for (const auto& d : datas) {
        QDateTime lida;
        const QString parte = texto.mid(d.posicao, 10);
        // Both tests must pass: the validity check and the parse that yields the value.
        if (!TGeral::ValidaData(parte, true) || !regional::parseDateTime(parte, lida)) {
            Local->MSG_OK(QString::fromUtf8(d.mensagem));
            edit->setFocus();
            // Selecting the first digit of the wrong date lets the user type over it at once.
            edit->setSelection(d.posicao, 1);
            return false;
        }
        *d.data = lida.date();
    }
    return true;
}

void TfrmCadMovimento::btnLocalizaClick() {
    // The dates must be in the members before the base search runs, because MontaQry reads them
    // from there. A wrong date ends the search here, after LePeriodo has told the user.
    if (cmbLocalizaPor->currentIndex() == 0 && !LePeriodo(EdtTextoLocaliza, m_dtInicial, m_dtFinal))
        return;
    TfrmCad_SP::btnLocalizaClick();
}

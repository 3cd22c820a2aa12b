/*
 * Lists, inserts, alters and deletes the streets of tbgLogradouro, each change going through its
 * own stored procedure. A row travels from MontaQry to the controls by SetFields, and back from
 * the controls to the procedure parameters by SetInsert or SetUpdate. The district is not typed:
 * its key lives in idBairro, set with the texts shown by MontaBairro, and both the list filter and
 * the saves read that key. Saving a new street first looks for one of the same name in the same
 * place, and a hit can end with the user taking an existing street instead of inserting.
 */
#include "ufrmCadLogradouro.h"
#include "core/CamposCadastro.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "ufrmCadBairro.h"
#include "ufrmLogradourosSemelhantes.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

TfrmCadLogradouro::TfrmCadLogradouro(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadLogradouro"));
    setWindowTitle(QStringLiteral("Cadastro de Logradouro"));
    SPI.setProcedureName(QStringLiteral("SPItbgLogradouro"));
    SPU.setProcedureName(QStringLiteral("SPUtbgLogradouro"));
    SPD.setProcedureName(QStringLiteral("SPDtbgLogradouro"));
    LinhasLista = 25;
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("L.nmLogradouro"));
    Localiza.Adiciona(QStringLiteral("Bairro"), QStringLiteral("B.nmBairro"),
                      TipoLocaliza::IniciaCom);
    Localiza.Adiciona(QStringLiteral("Cidade"), QStringLiteral("C.nmCidade"),
                      TipoLocaliza::IniciaCom);
    // The search mask keeps the hyphen; streets store the 8 digits, so both forms match.
    Localiza.Adiciona(QStringLiteral("CEP"), [](const db::Dialect&, const QString& p) {
        // Both markers receive the same p, since arg replaces every occurrence of the
        // lowest-numbered one. A search for 12345-678 is compared as typed and also as 12345678.
        return QStringLiteral("L.cdCEP = %1 OR L.cdCEP = REPLACE(%1, '-', '')").arg(p);
    });
    // Every address that points to a street changes with it.
    setTag(cdCadastroLogradouro);
    setTagInclui(cdIncluiLogradouro);
    setTagAltera(cdAlteraLogradouro);
    setTagExclui(cdExcluiLogradouro);

    auto* form = new QFormLayout(tbsDados);
    edtNmLogradouro = NovoEdit(tbsDados, "edtNmLogradouro", QStringLiteral("Logradouro"), 100);
    form->addRow(QStringLiteral("Logradouro"), edtNmLogradouro);
    edtCdCEP = NovoEditMascara(tbsDados, "edtCdCEP", QStringLiteral("CEP"),
                               QStringLiteral("!99999\\-999;0;_"));
    form->addRow(QStringLiteral("CEP"), edtCdCEP);
    bedtBairro = new TButtonedEdit(tbsDados);
    bedtBairro->setNome(QStringLiteral("bedtBairro"));
    bedtBairro->setToolTip(QStringLiteral("Bairro"));
    form->addRow(QStringLiteral("Bairro"), bedtBairro);
    edtCidade = NovoEditLeitura(tbsDados, "edtCidade", QStringLiteral("Cidade"));
    form->addRow(QStringLiteral("Cidade"), edtCidade);
    edtSgEstado = NovoEditLeitura(tbsDados, "edtSgEstado", QStringLiteral("UF"), 2);
    form->addRow(QStringLiteral("UF"), edtSgEstado);

    Liga(bedtBairro, &TButtonedEdit::RightButtonClick, [this] { bedtBairroRightButtonClick(); });
    // The mask of the search box depends on the column searched, so it has to follow every change
    // of this combo.
    Liga(cmbLocalizaPor, &QComboBox::currentIndexChanged, [this] { cmbLocalizaPorChange(); });
    resize(640, 440);
}

// Builds the query anew at each call. The parameters are cleared with the text because the
// conditions below add theirs only when they apply, and one left from an earlier call would have
// no marker in the new text.
void TfrmCadLogradouro::MontaQry(bool PreencherCampos) {
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The outer joins keep a street in the list even when its district, city or state has no row.
    QRY->SQL.Add(QStringLiteral("SELECT L.idLogradouro, L.nmLogradouro, L.cdCEP, L.idBairro, "
                                "B.nmBairro, B.idCidade, C.nmCidade, "
                                "C.idEstado, E.nmEstado, E.sgEstado "
                                "FROM tbgLogradouro L "
                                "LEFT JOIN tbgBairro B ON B.idBairro = L.idBairro "
                                "LEFT JOIN tbgCidade C ON C.idCidade = B.idCidade "
                                "LEFT JOIN tbgEstado E ON E.idEstado = C.idEstado"));
    // A condition that holds for every row, so that each optional piece below can start with AND
    // whichever of them come in.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    if (idBairro != 0) {
        QRY->SQL.Add(QStringLiteral("AND L.idBairro = :idBairro"));
        QRY->ParamByName(QStringLiteral("idBairro")).Value = idBairro;
    }
    // This tests a column of the joined district, so with a city set a street without a district
    // drops out despite the outer join.
    if (idCidade > 0) {
        QRY->SQL.Add(QStringLiteral("AND B.idCidade = :idCidade"));
        QRY->ParamByName(QStringLiteral("idCidade")).Value = idCidade;
    }
    // The key wins over the search text: when the list is filtered by key, what was typed to
    // search is left aside. The district and city conditions above still apply in both cases, so a
    // key from another district finds no row.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND L.idLogradouro = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        const QString c = CondicaoLocaliza();
        // The condition is added just as it comes, so it has to bring its own leading AND.
        if (!c.isEmpty()) QRY->SQL.Add(c);
    }
    QRY->SQL.Add(QStringLiteral("ORDER BY C.nmCidade, B.nmBairro, L.nmLogradouro") + LimiteLista());
}

void TfrmCadLogradouro::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("sgEstado"), QStringLiteral("UF"), 20, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("nmCidade"), QStringLiteral("Cidade"), 150, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmBairro"), QStringLiteral("Bairro"), 170, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmLogradouro"), QStringLiteral("Logradouro"), 170,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdCEP"), QStringLiteral("CEP"), 80, taLeftJustify, dbg,
                           0);
}

// Insert and update both take the CEP from here, so the column gets the same form whichever way
// the street is saved.
QString TfrmCadLogradouro::cepDigitado() const {
    return TGeral::RetornaNumeros(ui::maskText(edtCdCEP));
}

void TfrmCadLogradouro::SetInsert() {
    // The key of the new street comes back in this parameter, and SetKey reads it from there once
    // the procedure has run.
    SPI.ParamByName(QStringLiteral("@idLogradouro")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@idBairro")).Value = TGeral::RetornaNulo(idBairro);
    SPI.ParamByName(QStringLiteral("@nmLogradouro")).Value =
            TGeral::RetornaNulo(edtNmLogradouro->text());
    SPI.ParamByName(QStringLiteral("@cdCEP")).Value = TGeral::RetornaNulo(cepDigitado());
}

// The procedure receives the whole row, although tbsDadosShow leaves just the CEP open during an
// alteration. Name and district therefore go back as SetFields loaded them.
void TfrmCadLogradouro::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idLogradouro")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@idBairro")).Value = TGeral::RetornaNulo(idBairro);
    SPU.ParamByName(QStringLiteral("@nmLogradouro")).Value =
            TGeral::RetornaNulo(edtNmLogradouro->text());
    SPU.ParamByName(QStringLiteral("@cdCEP")).Value = TGeral::RetornaNulo(cepDigitado());
}

void TfrmCadLogradouro::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idLogradouro")).Value = ChaveID;
}

void TfrmCadLogradouro::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idLogradouro")).Value.toInt();
}

void TfrmCadLogradouro::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger();
    edtNmLogradouro->setText(QRY->FieldByName(QStringLiteral("nmLogradouro")).AsString().trimmed());
    edtCdCEP->setText(QRY->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed());
    MontaBairro(QRY->FieldByName(QStringLiteral("idBairro")).AsInteger());
}

void TfrmCadLogradouro::Foco() {
    // During an alteration the name is disabled and could not take the focus, so the CEP gets it.
    QLineEdit* e = edtNmLogradouro->isEnabled() ? edtNmLogradouro : edtCdCEP;
    e->setFocus();
    e->selectAll();
}

void TfrmCadLogradouro::tbsDadosShow() {
    // Only the CEP of a registered street changes.
    const bool alterando = Op == TOperacao::u;
    // Foco looks at this enabled state to choose its control, so the two must agree.
    edtNmLogradouro->setEnabled(!alterando);
    bedtBairro->RightButton->setVisible(!alterando);
    // The insert branch below may have disabled the button the last time the tab was shown, and
    // without this line it would stay disabled.
    bedtBairro->RightButton->setEnabled(true);
    TfrmCad_SP::tbsDadosShow();
    // With a district already in idBairro, a new street starts in it and cannot be moved to
    // another.
    if (Op == TOperacao::i && idBairro != 0) {
        MontaBairro(idBairro);
        bedtBairro->RightButton->setEnabled(false);
    }
}

void TfrmCadLogradouro::bedtBairroRightButtonClick() {
    TfrmCadBairro f;
    // A key of 0 means that no district was picked, and the one shown stays.
    if (const int id = SelecionaNoCadastro(*this, f)) MontaBairro(id);
}

void TfrmCadLogradouro::cmbLocalizaPorChange() {
    // The text goes before the mask changes, so that a name typed for another column is not forced
    // into the CEP mask.
    EdtTextoLocaliza->clear();
    const bool porCEP = cmbLocalizaPor->currentText() == QLatin1String("CEP");
    ui::setEditMask(EdtTextoLocaliza, porCEP ? QStringLiteral("99999\\-999;1;_") : QString());
}

void TfrmCadLogradouro::MontaBairro(int id) {
    // A query of its own, because SetFields calls this while it is reading the current row of QRY.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT B.idBairro, B.nmBairro, C.idCidade, C.nmCidade, E.nmEstado, E.sgEstado "
            "FROM tbgBairro B "
            "INNER JOIN tbgCidade C ON C.idCidade = B.idCidade "
            "INNER JOIN tbgEstado E ON E.idEstado = C.idEstado WHERE B.idBairro = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    // The key, the state name and the texts shown change together or not at all.
    if (q.IsEmpty()) return;
    idBairro = id;
    // No control shows the full state name; it is kept for the list of similar streets opened by
    // tbtGravaClick.
    nmEstado = q.FieldByName(QStringLiteral("nmEstado")).AsString().trimmed();
    bedtBairro->setText(q.FieldByName(QStringLiteral("nmBairro")).AsString().trimmed());
    edtCidade->setText(q.FieldByName(QStringLiteral("nmCidade")).AsString().trimmed());
    edtSgEstado->setText(q.FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
}

// Compares names, not keys, with both sides trimmed, and needs all four to match: a street of the
// same name in another district is no duplicate. City and state take part because district names
// repeat between cities. The values come from the controls, so MontaBairro must have filled them,
// and one row found is enough.
bool TfrmCadLogradouro::LogradouroDuplicado() {
    const db::Dialect& d = DM->ADOConnection1->dialect();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            QStringLiteral("SELECT V.idLogradouro FROM vwEndereco V WHERE ") +
            d.equalsFolded(QStringLiteral("TRIM(V.nmLogradouro)"),
                           QStringLiteral("TRIM(:nmLogradouro)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.nmBairro)"), QStringLiteral("TRIM(:nmBairro)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.nmCidade)"), QStringLiteral("TRIM(:nmCidade)")) +
            QStringLiteral(" AND ") +
            d.equalsFolded(QStringLiteral("TRIM(V.sgEstado)"), QStringLiteral("TRIM(:sgEstado)")) +
            db::Dialect::limit(1));
    q.ParamByName(QStringLiteral("nmLogradouro")).Value = edtNmLogradouro->text();
    q.ParamByName(QStringLiteral("nmBairro")).Value = bedtBairro->text();
    q.ParamByName(QStringLiteral("nmCidade")).Value = edtCidade->text();
    q.ParamByName(QStringLiteral("sgEstado")).Value = edtSgEstado->text();
    Local->AbreConexao(q);
    return !q.IsEmpty();
}

void TfrmCadLogradouro::tbtGravaClick() {
    // Only an insert is tested: an alteration keeps name and district locked, so it cannot create
    // a duplicate.
    if (Op == TOperacao::i && LogradouroDuplicado()) {
        Local->MSG_OK(QStringLiteral("Não é permitido incluir este logradouro pois já existe um "
                                     "logradouro com este nome no "
                                     "mesmo bairro da mesma cidade.") +
                              QStringLiteral("\n\n") +
                              QStringLiteral("Clique no botão 'Cancela' e depois localize o "
                                             "logradouro desejado ao invés de incluir."),
                      true);
        TfrmLogradourosSemelhantes semelhantes;
        semelhantes.nmLogradouro = edtNmLogradouro->text().trimmed();
        semelhantes.nmBairro = bedtBairro->text();
        semelhantes.nmCidade = edtCidade->text();
        semelhantes.nmEstado = nmEstado;
        semelhantes.sgEstado = edtSgEstado->text();
        // This field works both ways: it takes the current key in and gives the chosen street's
        // key back after the list closes.
        semelhantes.idLogradouro = ChaveID;
        semelhantes.VerificaSemelhantes();
        // The order of the tests matters: the list opens only when it has rows, and its key is
        // read only after a Yes.
        if (semelhantes.lsvLogradouros->topLevelItemCount() > 0 &&
            Local->ShowModal(semelhantes) == mrYes && semelhantes.idLogradouro > 0) {
            UsaLogradouro(semelhantes.idLogradouro);
            return;
        }
        // The street already exists: it is never registered twice, whichever
        // way the list was closed. The typed street stays for the user to cancel.
        edtNmLogradouro->setFocus();
        return;
    }
    TfrmCad_SP::tbtGravaClick();
}

// The district comes first because MontaQry filters by idBairro: with the old one still set, a
// street taken from another district would be missing from the reopened list.
void TfrmCadLogradouro::UsaLogradouro(int id) {
    // The list shows the district of the street taken.
    const QVariant bairro = Local->Volte(
            QStringLiteral("SELECT idBairro FROM tbgLogradouro WHERE idLogradouro = :id"),
            QStringLiteral("idBairro"), {{QStringLiteral("id"), id}});
    if (!bairro.isNull()) MontaBairro(bairro.toInt());
    ChaveID = id;
    Operacao(TOperacao::b);
    tbsDados->setEnabled(false);
    ReabreLista(true);
    PGC->setCurrentWidget(tbsLista);
    // When the form was opened to pick a street for another one, taking this street also confirms
    // the choice, as if OK had been pressed.
    if (Secundaria) btnOKClick();
}

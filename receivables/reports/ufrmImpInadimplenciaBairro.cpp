/*
 * Counts the sales of a period per customer district in ten delinquency bands, for a previewed
 * report or a workbook. The filter lists cascade: a new region or store reloads the cities, and a
 * reload or change of city reloads the districts, both through the shared qryDados. MontaQRY turns
 * the chosen filters into a pivot held open in QRY, which Prepara binds to the report and
 * MontaExcel walks row by row. The band numbers tie these steps together: Bandas yields the column
 * names sa1 to sa10, and Colunas and MontaExcel look the counts up by those names.
 */
#include "ufrmImpInadimplenciaBairro.h"
#include "CarteiraInadimplencia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Band 2 (three or more overdue instalments) is counted among the delinquent
// ones, after the colour bands; band 10 stays apart as lost.
const QList<int> TfrmImpInadimplenciaBairro::Bandas{1, 3, 4, 5, 6, 7, 8, 9, 2, 10};

namespace {

// Gives the letter of a column numbered from 1, for use in formulas: 2 gives B and 11 gives K. It
// yields a single letter, so it holds up to column 26; the sheet here stops at 12.
QString letraColuna(int c) { return QString(QChar(u'A' + (c - 1))); }

} // namespace

// Creates the controls and their layout but runs none of this form's queries: the city and
// district boxes stay empty until FormShow fills them.
TfrmImpInadimplenciaBairro::TfrmImpInadimplenciaBairro(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent),
      qryDados(DM->ADOConnection1),
      QRY(DM->ADOConnection1) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpInadimplenciaBairro"));
    setWindowTitle(QStringLiteral("Inadimplência por Bairro"));
    cbbRegiao = Filtro->CriaComboRegiao(this, QStringLiteral("-- SEM FILTRO POR REGIAO --"));
    cbbRegiao->setObjectName(QStringLiteral("cbbRegiao"));
    cmbLoja = Filtro->CriaComboLoja(this, QStringLiteral("-- SEM FILTRO POR LOJA --"));
    cmbCidade = new QComboBox(this);
    cmbCidade->setObjectName(QStringLiteral("cmbCidade"));
    cmbBairro = new QComboBox(this);
    cmbBairro->setObjectName(QStringLiteral("cmbBairro"));
    // The period is described as data and built by the shared filter, so its two date editors
    // belong to the widget CriaPeriodo returns.
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("dtpIni");
    definicao.NomeFim = QStringLiteral("dtpFim");
    definicao.RotuloInicio = QStringLiteral("Vendas do dia");
    definicao.RotuloFim = QStringLiteral("Ao dia");
    definicao.Controle = TControlePeriodo::Seletor;
    definicao.Padrao = TPadraoPeriodo::UltimoAno;
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    // These are shortcuts to the editors inside the period widget. MontaExcel prints their dates
    // in the heading, while MontaQRY reads the same period through Filtro.
    dtpIni = periodo->dtpInicio;
    dtpFim = periodo->dtpFim;
    BitBtn1 = CriaExcel(QStringLiteral("BitBtn1"), QStringLiteral(" Exporta p/ Excel"));
    BitBtn2 = CriaVisualizar(QStringLiteral("BitBtn2"), QStringLiteral(" Visualizar"));
    ArquivoRelatorio = QStringLiteral("InadimplenciaBairro.fr3");
    NomeExcel = QStringLiteral("InadimplenciaBairro");

    auto* g = new QGridLayout;
    // The period widget spans grid rows 0 and 1, which is why the first label starts at row 2;
    // from there each label sits directly above its box.
    g->addWidget(periodo, 0, 0, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Região"), this), 2, 0, 1, 2);
    g->addWidget(cbbRegiao, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Loja"), this), 4, 0, 1, 2);
    g->addWidget(cmbLoja, 5, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Cidade do cliente"), this), 6, 0, 1, 2);
    g->addWidget(cmbCidade, 7, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Bairro"), this), 8, 0, 1, 2);
    g->addWidget(cmbBairro, 9, 0, 1, 2);
    g->addWidget(BitBtn1, 10, 0);
    g->addWidget(BitBtn2, 10, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addStretch();
    resize(420, 360);
}

// Fills both lists once and then connects the handlers. Region and store share one handler because
// the city list depends on both; a city change needs just the districts.
void TfrmImpInadimplenciaBairro::FormShow() {
    TfrmRelatorio::FormShow();
    MontaCidades();
    // After the panel's own reload of the stores.
    Liga(cbbRegiao, &QComboBox::currentIndexChanged, [this] { MontaCidades(); });
    Liga(cmbLoja, &QComboBox::currentIndexChanged, [this] { MontaCidades(); });
    Liga(cmbCidade, &QComboBox::currentIndexChanged, [this] { MontaBairros(); });
}

// Offers the cities of customers who bought in the chosen region and store, then refreshes the
// districts, which depend on the city left selected. A key of zero or less means no filter.
void TfrmImpInadimplenciaBairro::MontaCidades() {
    const int regiao = TGeralControles::ChaveComboBox(cbbRegiao);
    const int loja = TGeralControles::ChaveComboBox(cmbLoja);
    qryDados.Close();
    qryDados.Parameters.Clear();
    // The store is joined with LEFT JOIN, so sales without a matching store still contribute their
    // city while no region is chosen. Choosing a region drops them, since their idRegiao is null.
    qryDados.SQL.setText(
            QStringLiteral("SELECT DISTINCT E.idCidade, E.nmCidade, E.sgEstado FROM tbgVenda V "
                           "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                           "JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                           "LEFT JOIN tbgLoja L ON L.idLoja = V.idLoja WHERE 1 = 1") +
            (regiao > 0 ? QStringLiteral(" AND L.idRegiao = :regiao") : QString()) +
            (loja > 0 ? QStringLiteral(" AND V.idLoja = :loja") : QString()) +
            QStringLiteral(" ORDER BY E.idCidade, E.nmCidade, E.sgEstado"));
    // The tests must mirror those that added the conditions above, so that a value is bound
    // exactly when its placeholder is in the statement.
    if (regiao > 0) qryDados.ParamByName(QStringLiteral("regiao")).Value = regiao;
    if (loja > 0) qryDados.ParamByName(QStringLiteral("loja")).Value = loja;
    Local->AbreConexao(qryDados);
    {
        // Filling the box changes its current index, and the handler connected in FormShow would
        // run MontaBairros in the middle of it. That call closes and rewrites qryDados, the very
        // query the fill is reading, so the signals stay blocked until the fill is over.
        const QSignalBlocker bloqueio(cmbCidade);
        Local->MontaComboBox(QStringLiteral("-- SEM FILTRO POR CIDADE --"),
                             QStringLiteral("idCidade"), QStringLiteral("nmCidade"), cmbCidade,
                             &qryDados);
    }
    // Called by hand because the signal was blocked. It must come after the fill, as it reads the
    // city key from the box.
    MontaBairros();
}

// Offers the districts of customers with sales under the chosen region, store and city. It reuses
// qryDados, so the city rows are gone once it has run; the city box must be filled before.
void TfrmImpInadimplenciaBairro::MontaBairros() {
    const int regiao = TGeralControles::ChaveComboBox(cbbRegiao);
    const int loja = TGeralControles::ChaveComboBox(cmbLoja);
    const int cidade = TGeralControles::ChaveComboBox(cmbCidade);
    qryDados.Close();
    qryDados.Parameters.Clear();
    // Selecting the key with the name keeps two districts of one name as separate entries, and
    // sorting by the name first places them side by side.
    qryDados.SQL.setText(QStringLiteral("SELECT DISTINCT E.idBairro, E.nmBairro FROM tbgVenda V "
                                        "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                                        "JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                                        "LEFT JOIN tbgLoja L ON L.idLoja = V.idLoja WHERE 1 = 1") +
                         (regiao > 0 ? QStringLiteral(" AND L.idRegiao = :regiao") : QString()) +
                         (loja > 0 ? QStringLiteral(" AND V.idLoja = :loja") : QString()) +
                         (cidade > 0 ? QStringLiteral(" AND E.idCidade = :cidade") : QString()) +
                         QStringLiteral(" ORDER BY E.nmBairro, E.idBairro"));
    if (regiao > 0) qryDados.ParamByName(QStringLiteral("regiao")).Value = regiao;
    if (loja > 0) qryDados.ParamByName(QStringLiteral("loja")).Value = loja;
    if (cidade > 0) qryDados.ParamByName(QStringLiteral("cidade")).Value = cidade;
    Local->AbreConexao(qryDados);
    const QSignalBlocker bloqueio(cmbBairro);
    Local->MontaComboBox(QStringLiteral("-- SEM FILTRO POR BAIRRO --"), QStringLiteral("idBairro"),
                         QStringLiteral("nmBairro"), cmbBairro, &qryDados);
}

// Builds and opens the pivot behind both the report and the workbook. The statement is put
// together from the current filters, so it has to run again after any of them changes.
void TfrmImpInadimplenciaBairro::MontaQRY() {
    const int regiao = TGeralControles::ChaveComboBox(cbbRegiao);
    const int loja = TGeralControles::ChaveComboBox(cmbLoja);
    const int cidade = TGeralControles::ChaveComboBox(cmbCidade);
    const int bairro = TGeralControles::ChaveComboBox(cmbBairro);
    // One row per district (by key: two districts of one name stay apart),
    // one conditional count per band.
    QString contagens;
    // The loop writes each band number twice, into its count and into the filter list. Band 5
    // gives a count named sa5 and the entry 5 in the IN list, so the counted bands and the
    // selected sales cannot drift apart.
    QStringList bandas;
    for (int b : Bandas) {
        // ELSE 0 makes a band without sales come out as 0 instead of null, so the counts can be
        // added up directly.
        contagens +=
                QStringLiteral(
                        ", SUM(CASE WHEN V.idStatusAdimplencia = %1 THEN 1 ELSE 0 END) AS sa%1")
                        .arg(b);
        bandas << QString::number(b);
    }
    QRY.Close();
    QRY.Parameters.Clear();
    // Joining the visibility view with the user's key limits the sales to the stores that user may
    // see, and the region is tested on that same view. Sales without a band, or whose customer has
    // no matching address, fall out through the inner joins. A district with no sale left gets no
    // row at all.
    QRY.SQL.setText(
            QStringLiteral("SELECT E.idCidade, E.nmCidade, E.sgEstado, E.idBairro, E.nmBairro") +
            contagens +
            QStringLiteral(
                    " FROM tbgVenda V "
                    "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                    "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
                    "JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                    "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
                    "WHERE ") +
            TPeriodo::Condicao(QStringLiteral("V.dtVenda")) +
            QStringLiteral(" AND V.idStatusAdimplencia IN (") + bandas.join(QStringLiteral(", ")) +
            QLatin1Char(')') +
            (regiao > 0 ? QStringLiteral(" AND LV.idRegiao = :regiao") : QString()) +
            (loja > 0 ? QStringLiteral(" AND V.idLoja = :loja") : QString()) +
            (cidade > 0 ? QStringLiteral(" AND E.idCidade = :cidade") : QString()) +
            (bairro > 0 ? QStringLiteral(" AND E.idBairro = :bairro") : QString()) +
            QStringLiteral(" GROUP BY E.idCidade, E.nmCidade, E.sgEstado, E.idBairro, E.nmBairro "
                           "ORDER BY E.nmCidade, E.sgEstado, E.idCidade, E.nmBairro, E.idBairro"));
    // The user is bound unconditionally because the visibility join is part of every statement
    // built here; the four optional filters follow the same tests as their conditions.
    QRY.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    if (const std::optional<TPeriodo> periodo = Filtro->LePeriodo()) periodo->Vincula(QRY);
    if (regiao > 0) QRY.ParamByName(QStringLiteral("regiao")).Value = regiao;
    if (loja > 0) QRY.ParamByName(QStringLiteral("loja")).Value = loja;
    if (cidade > 0) QRY.ParamByName(QStringLiteral("cidade")).Value = cidade;
    if (bairro > 0) QRY.ParamByName(QStringLiteral("bairro")).Value = bairro;
    Local->AbreConexao(QRY);
}

// The counts of each band per district, as the page heads them; band 2 is
// named as the database names it.
report::Columns TfrmImpInadimplenciaBairro::Colunas(const QString& banda2) {
    using report::ColumnKind;
    using namespace Qt::StringLiterals;
    // The field names must match the aliases MontaQRY builds from Bandas, and the order follows
    // that list. A band added there needs a column here, and a place in the sheet MontaExcel lays
    // out.
    return {{u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text},
            {u"nmBairro"_s, u"Bairro"_s, ColumnKind::Text},
            {u"sa1"_s, u"Não Efetivado"_s, ColumnKind::Integer},
            {u"sa3"_s, u"Em Dia 0 Parcelas"_s, ColumnKind::Integer},
            {u"sa4"_s, u"Em Dia 1 Parcelas"_s, ColumnKind::Integer},
            {u"sa5"_s, u"Verde"_s, ColumnKind::Integer},
            {u"sa6"_s, u"Amarelo"_s, ColumnKind::Integer},
            {u"sa7"_s, u"Vermelho"_s, ColumnKind::Integer},
            {u"sa8"_s, u"Preto"_s, ColumnKind::Integer},
            {u"sa9"_s, u"Não Efetivados"_s, ColumnKind::Integer},
            {u"sa2"_s, banda2, ColumnKind::Integer},
            {u"sa10"_s, u"Perdido"_s, ColumnKind::Integer}};
}

// Reads the name through a query of its own, so QRY keeps its rows and position. The result is
// empty when the table has no band 2.
QString TfrmImpInadimplenciaBairro::NomeBanda2() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT nmStatusAdimplencia FROM tbgStatusAdimplencia WHERE idStatusAdimplencia = 2"));
    Local->AbreConexao(q);
    return q.Eof() ? QString()
                   : q.FieldByName(QStringLiteral("nmStatusAdimplencia")).AsString().trimmed();
}

// Opens the pivot first, then binds it. The name of band 2 goes in upper case to the column
// heading and to the report variable STATUS2, while the workbook prints it as stored.
bool TfrmImpInadimplenciaBairro::Prepara() {
    MontaQRY();
    const QString banda2 = NomeBanda2().toUpper();
    frxReport.setDataset(QStringLiteral("Relatorio"), QRY);
    frxReport.setColumns(QStringLiteral("Relatorio"), Colunas(banda2));
    Variaveis = {{QStringLiteral("STATUS2"), banda2}};
    return true;
}

// Writes one block per city while walking QRY once, relying on the order of MontaQRY to keep the
// rows of a city together. The headings take period, region and store from the controls, so these
// must still stand as they did when QRY was opened. Without rows, just the sheet headings are
// written.
void TfrmImpInadimplenciaBairro::MontaExcel() {
    // Columns: A district, B band 1, C bands 3 and 4, D to I the delinquent
    // bands (5 to 9, then 2), J active sales, K lost (band 10), L the rate.
    constexpr int Ultima = 12;
    // One width per column, read at index c - 1, so the list needs exactly as many entries as
    // Ultima says.
    const QList<double> larguras{33, 18, 9, 18, 18, 18, 18, 18, 18, 11, 11, 20};
    // Starts from an empty workbook so that nothing of an earlier export remains. The sheet
    // reference has to be taken after this assignment.
    Excel = excel::Workbook();
    excel::Worksheet& p = Excel.addSheet(QStringLiteral("Inadimplência por Bairro"));
    p.setPaperSize(9);
    // Sets the defaults of whole columns before any cell; the cell styles further down set their
    // own size and alignment.
    for (int c = 1; c <= Ultima; ++c) {
        excel::Style& s = p.columnStyle(c);
        s.fontName = QStringLiteral("Tahoma");
        s.hAlign = excel::HAlign::Left;
        p.setColumnWidth(c, larguras[c - 1]);
    }
    auto cabecalho = [&p](int linha, int col, const QString& texto, double tamanho, bool negrito) {
        p.setValue(linha, col, texto);
        excel::Style& s = p.style(linha, col);
        s.fontSize = tamanho;
        s.bold = negrito;
        s.hAlign = excel::HAlign::Left;
    };
    // The stores the figures cover: the one chosen, or every store the user
    // may see (in the chosen region).
    const int loja = TGeralControles::ChaveComboBox(cmbLoja);
    // The general wording stands unless a store was chosen and found. The CNPJ stays empty for
    // several stores, as it belongs to a single one.
    QString nmLoja = QStringLiteral("TODAS AS LOJAS");
    QString cnpj;
    if (loja > 0) {
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(QStringLiteral(
                "SELECT nmLoja, formatarCNPJ(cdCNPJ) AS cdCNPJ FROM vwLoja WHERE idLoja = :loja"));
        q.ParamByName(QStringLiteral("loja")).Value = loja;
        Local->AbreConexao(q);
        if (!q.Eof()) {
            nmLoja = q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed();
            cnpj = q.FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
        }
    } else if (TGeralControles::ChaveComboBox(cbbRegiao) > 0) {
        nmLoja += QStringLiteral(" DA REGIÃO ") + cbbRegiao->currentText().trimmed();
    }
    cabecalho(1, 1, QStringLiteral("Relatório de Inadimplência por Bairro"), 14, true);
    cabecalho(2, 1, QStringLiteral("LOJA: ") + nmLoja, 10, true);
    cabecalho(3, 1, QStringLiteral("CNPJ: ") + cnpj, 10, true);
    cabecalho(1, 7,
              QStringLiteral("PERÍODO: ") + dtpIni->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" até ") +
                      dtpFim->date().toString(QStringLiteral("dd/MM/yyyy")),
              10, true);
    cabecalho(2, 7,
              QStringLiteral("USUÁRIO: ") + Local->nmLogin.toUpper() + QStringLiteral(" - ") +
                      Local->Nome,
              10, false);

    // Applies a style function to each cell of a rectangle, with both corners included.
    auto bloco = [&p](int primeira, int ultima, int colIni, int colFim, auto&& fn) {
        for (int l = primeira; l <= ultima; ++l)
            for (int c = colIni; c <= colFim; ++c) fn(p.style(l, c));
    };
    auto destaque = [](excel::Style& s) {
        s.bold = true;
        s.fontSize = 11;
        s.hAlign = excel::HAlign::Center;
        s.vAlign = excel::VAlign::Center;
        s.border = QColor(Qt::black);
    };
    const QString banda2 = NomeBanda2();
    // Row counter of the sheet. Starting at 5 and moving down 6 puts the first city title in row
    // 9, its headings in rows 10 and 11 and its first district in row 12, clear of the sheet
    // headings in rows 1 to 3.
    int r = 5;
    int primeiraLinha = 0;
    QVariant cidadeBloco;
    // The step to the next row sits inside the body, because the end of a city is recognised by
    // looking at the row that follows.
    for (QRY.First(); !QRY.Eof();) {
        const QVariant cidade = QRY.FieldByName(QStringLiteral("idCidade")).Value();
        // The test on primeiraLinha opens the first block whatever the first city key is; after
        // that a change of key does. Comparing keys keeps two cities of the same name in separate
        // blocks.
        if (primeiraLinha == 0 || cidade != cidadeBloco) {
            cidadeBloco = cidade;
            // From the row after the last total: with a total in row 15, r arrives as 15 and
            // becomes 21, so the new title lands in row 19.
            r += 6;
            bloco(r - 2, r, 1, Ultima, destaque);
            p.merge(r - 2, 1, r - 2, Ultima);
            p.setValue(r - 2, 1, QRY.FieldByName(QStringLiteral("nmCidade")).AsString().trimmed());
            for (int c = 1; c <= Ultima; ++c) p.style(r - 2, c).fill = QColor(134, 193, 193);
            // These headings have no subdivision and are merged over both heading rows. Columns 4
            // to 9 are missing here because they share a title above and carry a band name each
            // below.
            const QList<QPair<int, QString>> altos{
                    {1, QStringLiteral("Bairro")},    {2, QStringLiteral("Não Efetivados")},
                    {3, QStringLiteral("Em dia")},    {10, QStringLiteral("Ativos")},
                    {11, QStringLiteral("Perdidos")}, {12, QStringLiteral("% Inadimplência")}};
            for (const auto& [c, texto] : altos) {
                p.merge(r - 1, c, r, c);
                p.setValue(r - 1, c, texto);
            }
            p.merge(r - 1, 4, r - 1, 9);
            p.setValue(r - 1, 4, QStringLiteral("Inadimplente"));
            // The names must stand in the same order as the band numbers in delinquentes, since
            // both are placed from column 4 by index.
            const QStringList cores{QStringLiteral("Verde"),          QStringLiteral("Amarelo"),
                                    QStringLiteral("Vermelho"),       QStringLiteral("Preto"),
                                    QStringLiteral("Não Efetivados"), banda2};
            for (int i = 0; i < cores.size(); ++i) p.setValue(r, 4 + i, cores[i]);
            r += 1;
            // Remembers the first district row of the block, where the sums of the total row
            // begin.
            primeiraLinha = r;
        }
        // The district row.
        auto conta = [this](int banda) {
            return QRY.FieldByName(QStringLiteral("sa%1").arg(banda)).AsInteger();
        };
        p.setValue(r, 1, QRY.FieldByName(QStringLiteral("nmBairro")).AsString().trimmed());
        p.setValue(r, 2, conta(1));
        // Bands 3 and 4, up to date with 0 or 1 instalments, share one column in the sheet, though
        // the report shows them apart.
        p.setValue(r, 3, conta(3) + conta(4));
        const int delinquentes[] = {5, 6, 7, 8, 9, 2};
        for (int i = 0; i < 6; ++i) p.setValue(r, 4 + i, conta(delinquentes[i]));
        // Active sales are all the bands except 10, which stands to the right in column K and so
        // stays out of the sum and of the rate.
        p.setFormula(r, 10, QStringLiteral("=SUM(B%1:I%1)").arg(r));
        p.setValue(r, 11, conta(10));
        p.setFormula(r, 12, QStringLiteral("=IF(J%1=0,0,SUM(D%1:I%1)/J%1)").arg(r));
        p.style(r, 12).numberFormat = QStringLiteral("##0%");
        for (int c = 1; c <= Ultima; ++c) {
            excel::Style& s = p.style(r, c);
            s.fontSize = 10;
            s.hAlign = c == 1 ? excel::HAlign::Left : excel::HAlign::Center;
        }
        r += 1;
        QRY.Next();
        // QRY already stands on the next row here, so the city is compared with the one just
        // written. The end of the data closes the last block the same way.
        if (QRY.Eof() || QRY.FieldByName(QStringLiteral("idCidade")).Value() != cidadeBloco) {
            // The city's total row; the next block starts four rows below it.
            bloco(r, r, 1, Ultima, destaque);
            for (int c = 1; c <= Ultima - 3; ++c) p.style(r, c).fill = QColor(200, 200, 200);
            for (int c = 2; c <= Ultima - 3; ++c) p.style(r, c).fontColor = QColor(Qt::white);
            p.setValue(r, 1, QStringLiteral("TOTAL"));
            // Sums the district rows of the block: with districts in rows 12 to 14, column B gets
            // =SUM(B12:B14). It stops at column K because L holds rates, which cannot be added up.
            for (int c = 2; c <= Ultima - 1; ++c)
                p.setFormula(r, c,
                             QStringLiteral("=SUM(%1%2:%1%3)")
                                     .arg(letraColuna(c))
                                     .arg(primeiraLinha)
                                     .arg(r - 1));
        }
    }
}

/*
 * Finds sales and duplicatas by customer or code and prints the booklet slips of the open
 * instalments that stay ticked. MontaQry prepares the search behind the grid, SelecionaCarne turns
 * the current row into ChaveID and flVenda, and MontaFaturas lists that booklet's instalments.
 * ImprimeCarne gathers the ticked ids in Faturas, MontaCarne reads their data and copies it into
 * m_relatorio, and frxCarne previews or prints that table. ChaveID, flVenda and lsvFaturas
 * describe the same booklet and have to change together.
 */
#include "ufrmImpCarne.h"
#include "CodigoBarrasCarne.h"
#include "Layouts.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/ledger/BuscaVendaDuplicata.h"
#include "receivables/ledger/Carne.h"
#include "receivables/ledger/PainelBusca.h"
#include "database/SqlPessoa.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace recebiveis;

namespace {

// "(99) 9999-9999" for a fixed line, "(99) 9 9999-9999" for a mobile.
QString telefone(const QString& t) {
    const QString d = TGeral::RetornaNumeros(t);
    if (d.size() == 10) return QStringLiteral("(%1) %2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6));
    if (d.size() == 11)
        return QStringLiteral("(%1) %2 %3-%4").arg(d.left(2), d.mid(2, 1), d.mid(3, 4), d.mid(7));
    // Any other length comes back as bare digits: an eight-digit number without area code is
    // printed unformatted, and a text without digits becomes empty.
    return d;
}

// The present phones, each followed by " | " (the layout drops the last).
QString telefones(const QString& fixo, const QString& c1, const QString& c2) {
    QString out;
    // The test looks at the digits, so a field holding nothing but punctuation, such as "() -",
    // adds no separator.
    for (const QString& t : {fixo, c1, c2})
        if (!TGeral::RetornaNumeros(t).isEmpty()) out += telefone(t) + QStringLiteral(" | ");
    return out;
}

} // namespace

TfrmImpCarne::TfrmImpCarne(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpCarne"));
    setWindowTitle(QStringLiteral("Impressão do Carnê"));
    setTag(100000016);
    // Two queries, so that reading the slips with qryCarne leaves the search result in QRY open
    // and its current row in place.
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));
    qryCarne = new db::Query(DM->ADOConnection1, this);
    qryCarne->setObjectName(QStringLiteral("qryCarne"));

    Button1 = new QPushButton(QStringLiteral("&Imprimir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Visualizar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The order of the three search options matters: MontaQry compares the index of cmbLocalizaPor
    // with Cliente and Venda and takes the remaining one as duplicata.
    MontaPainelBusca(
            this, QRY,
            {QStringLiteral("CLIENTE"), QStringLiteral("VENDA"), QStringLiteral("DUPLICATA")},
            QStringLiteral("TIPO CARNÊ:"), QStringLiteral("CÓDIGO:"), {Button1, Button2},
            {QStringLiteral("Referência"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
             QStringLiteral("Juros"), QStringLiteral("Status")});
    SetVisible();
    resize(680, 460);

    // Enter and the button inside the box start the same search.
    Liga(bedtCodigo, &QLineEdit::returnPressed, [this] { bedtCodigoKeyDown(); });
    Liga(bedtCodigo, &TButtonedEdit::RightButtonClick, [this] { bedtCodigoKeyDown(); });
    // After the box's own upper-casing.
    connect(bedtCodigo, &QLineEdit::textEdited, this,
            [this] { bedtCodigoChange(bedtCodigo->text()); });
    connect(cmbLocalizaPor, &QComboBox::currentIndexChanged, this,
            [this] { cmbLocalizaPorChange(); });
    Liga(dbg, &DBGrid::rowActivated, [this] { dbgDblClick(); });
    Liga(Button1, &QPushButton::clicked, [this] { btnImprimirClick(); });
    Liga(Button2, &QPushButton::clicked, [this] { btnVisualizarClick(); });
}

void TfrmImpCarne::FormShow() {
    TfrmSimples::FormShow();
    PageControl1->setCurrentIndex(0);
    bedtCodigo->setFocus();
}

// In spite of its name it sets up the columns of the result grid, so dbg must exist by the time it
// is called.
void TfrmImpCarne::SetVisible() { ColunasBuscaVendaDuplicata(dbg); }

// Forgets the loaded booklet. ChaveID 0 is the mark for "none" that ImprimeCarne tests. The search
// result is not closed, so SelecionaCarne can still take up its current row again.
void TfrmImpCarne::LimpaFaturas() {
    lsvFaturas->clear();
    Codigo.clear();
    ChaveID = 0;
}

void TfrmImpCarne::cmbLocalizaPorChange() {
    LimpaFaturas();
    // clear() does not emit textEdited, so bedtCodigoChange does not run a second time from here.
    bedtCodigo->clear();
}

void TfrmImpCarne::bedtCodigoChange(const QString& texto) {
    // Typing a code other than the one searched drops the loaded booklet: after a search for 1234,
    // adding a 5 clears the list. Emptying the box leaves it alone.
    if (!texto.trimmed().isEmpty() && texto.trimmed() != Codigo) LimpaFaturas();
}

void TfrmImpCarne::bedtCodigoKeyDown() {
    // MontaQry has told the user what is wrong, and the previous result stays on display.
    if (!MontaQry()) return;
    Local->AbreConexao(*QRY);
    PageControl1->setCurrentIndex(0);
}

bool TfrmImpCarne::MontaQry() {
    const QString texto = bedtCodigo->text().trimmed();
    const int opcao = cmbLocalizaPor->currentIndex();
    // A customer search takes free text; a sale or duplicata is searched by its code, which has to
    // pass CodigoNumerico. An empty box is refused in each case.
    if (texto.isEmpty() || (opcao != Cliente && !CodigoNumerico(texto))) {
        Local->MSG_OK(QStringLiteral("Código inválido!"));
        bedtCodigo->setFocus();
        return false;
    }
    // Remembered only once accepted, as the reference against which bedtCodigoChange compares
    // further typing.
    Codigo = texto;
    const FiltroBusca filtro = opcao == Cliente ? FiltroBusca::Cliente
                               : opcao == Venda ? FiltroBusca::Venda
                                                : FiltroBusca::Duplicata;
    PreparaBuscaVendaDuplicata(*QRY, filtro, texto, false, false);
    return true;
}

// The current result row becomes the booklet; its instalment tab is filled
// only when it shows another booklet, so the ticks the user changed stay.
void TfrmImpCarne::SelecionaCarne() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    const int id = QRY->FieldByName(QStringLiteral("ID")).AsInteger();
    const bool venda =
            QRY->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QLatin1String("VENDA");
    // Both values are compared because sales and duplicatas have keys of their own, so the same
    // number can occur in each. An empty list does not count as loaded and is read again.
    if (id == ChaveID && venda == flVenda && lsvFaturas->topLevelItemCount() > 0) return;
    ChaveID = id;
    flVenda = venda;
    MontaFaturas();
}

void TfrmImpCarne::dbgDblClick() {
    SelecionaCarne();
    // If the booklet has no open instalments the user stays on the results; MontaFaturas has shown
    // the message.
    if (lsvFaturas->topLevelItemCount() > 0) PageControl1->setCurrentWidget(tbsFaturas);
}

// The open instalments with the interest the cash desk would charge today.
void TfrmImpCarne::MontaFaturas() {
    lsvFaturas->clear();
    // The suffix tells the two kinds of booklet apart: code 1234 becomes "1234-1" for a sale and
    // "1234-2" for a duplicata. MontaCarne prints the code in the same form.
    const QString cdCarne = QRY->FieldByName(QStringLiteral("CD")).AsString() +
                            (flVenda ? QStringLiteral("-1") : QStringLiteral("-2"));
    const QList<ParcelaCarne> parcelas = ConsultaCarne(*DM->ADOConnection1, cdCarne);
    for (const ParcelaCarne& p : parcelas) {
        if (p.paga) continue;
        auto* it = new QTreeWidgetItem(
                lsvFaturas,
                {p.cdReferencia.trimmed(), p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                 QStringLiteral("R$ ") + regional::formatGrouped(p.vlFatura.toDouble(), 2),
                 QStringLiteral("R$ ") + regional::formatGrouped(p.vlMulta.toDouble(), 2),
                 QStringLiteral("Em Aberto")});
        // The id travels with the item; ImprimeCarne reads it back from this role to know which
        // slips to print.
        it->setData(0, Qt::UserRole, p.idFatura);
        // Lines start ticked, so the whole open booklet is printed unless the user takes some out.
        it->setCheckState(0, Qt::Checked);
        it->setTextAlignment(1, Qt::AlignCenter);
        it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (lsvFaturas->topLevelItemCount() == 0)
        Local->MSG_OK(QStringLiteral("Nenhum carnê encontrado!"));
}

void TfrmImpCarne::btnImprimirClick() { ImprimeCarne(false); }
void TfrmImpCarne::btnVisualizarClick() { ImprimeCarne(true); }

void TfrmImpCarne::ImprimeCarne(bool visualiza) {
    // Lets the user print straight from the result grid: the current row is loaded here if it was
    // not yet, with its instalments ticked.
    SelecionaCarne();
    if (ChaveID == 0) {
        Local->MSG_OK(QStringLiteral("Selecione o carnê a ser impresso!"));
        return;
    }
    QStringList chaves;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        if (lsvFaturas->topLevelItem(i)->checkState(0) == Qt::Checked)
            chaves << QString::number(
                    lsvFaturas->topLevelItem(i)->data(0, Qt::UserRole).toLongLong());
    // Also reached when the booklet has no open instalments, since the list is then empty.
    if (chaves.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Selecione as faturas a serem impressas!"));
        return;
    }
    // Passed on as text, for example "101, 102", which MontaCarne splits again.
    Faturas = chaves.join(QStringLiteral(", "));
    QStringList semCodigo;
    // Must come before setDataset, because each call creates a new m_relatorio. The references of
    // slips that get no barcode are collected in semCodigo.
    MontaCarne(&semCodigo);
    // This is a notice and not a refusal: the slips concerned are printed all the same.
    if (!semCodigo.isEmpty())
        Local->MSG_OK(
                QStringLiteral(
                        "O código de barras não comporta o código do carnê ou da fatura das "
                        "parcelas %1: elas serão "
                        "impressas sem código de barras e devem ser baixadas pelo código do carnê.")
                        .arg(semCodigo.join(QStringLiteral(", "))));
    CarregaLayout(frxCarne, QStringLiteral("Carnê.fr3"), QStringLiteral("Carne.ivr"));
    frxCarne.setDataset(QStringLiteral("Relatorio"), m_relatorio);
    if (visualiza)
        frxCarne.showPreview(this);
    else {
        frxCarne.prepare();
        frxCarne.print(true, this);
    }
}

void TfrmImpCarne::MontaCarne(QStringList* semCodigo) {
    // The ids are turned back into numbers before they go into the IN list: "101, 102" gives 101
    // and 102, the blank after the comma being trimmed.
    QList<qint64> chaves;
    for (const QString& k : Faturas.split(QLatin1Char(','), Qt::SkipEmptyParts))
        chaves << k.trimmed().toLongLong();
    const QString dono = flVenda ? QStringLiteral("tbgVenda") : QStringLiteral("finDuplicata");
    const QString chave = flVenda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    // Each address expression gets the plain column name as its alias, so the rows below can be
    // read by that name wherever the expression takes its value from.
    QStringList endereco;
    for (const char* c : {"nmLogradouro", "nmCidade", "sgEstado", "nmBairro"})
        endereco << sqlpessoa::Endereco(QStringLiteral("E"), QLatin1String(c)) +
                            QStringLiteral(" AS ") + QLatin1String(c);
    // The same query object serves each print, so the previous text's parameters are removed
    // before new ones are set.
    qryCarne->Close();
    qryCarne->Parameters.Clear();
    // The pieces chosen by flVenda are the table, key, code, date and discount source: a sale
    // takes prcDesconto from the instalment view, a duplicata from its payment method. The join on
    // flEmiteCarne = 1 limits the slips to methods that issue a booklet, so a ticked instalment
    // with another method does not come out. The nine texts are replaced in a single pass, so a
    // piece already inserted is not searched for placeholders again.
    qryCarne->SQL.setText(
            QStringLiteral("SELECT D.%2 AS id, D.%3 AS codigo, P.Tipo, %4 AS data, P.cdPessoa, "
                           "P.nmPessoa, P.cdCPFCNPJ, "
                           "L.cdLoja, L.nmLoja, %9, P.nnEndereco, P.dsComplemento, "
                           "P.cdTelefoneFixo, P.cdTelefoneC1, P.cdTelefoneC2, C.idFatura, "
                           "C.cdReferencia, C.vlFatura, C.dtVencimento, "
                           "C.idFormaPagamento, FP.dsFormaPagamento, COALESCE(L.qtDiasJuros, 0) AS "
                           "qtDiasJuros, COALESCE(L.vlJuros, 0) AS vlJuros, "
                           "C.dtPago, C.vlPago, C.vlMulta, L.nmLogradouro AS EnderecoLoja, "
                           "L.nnEndereco AS NumeroLoja, L.nmCidade AS CidadeLoja, "
                           "L.nmBairro AS BairroLoja, L.nmRazaoSocial AS RazaoLoja, "
                           "L.cdTelefoneFixo AS FixoLoja, L.cdTelefoneC1 AS C1Loja, "
                           "L.cdTelefoneC2 AS C2Loja, U.nmLogin, %5 AS prcDesconto "
                           "FROM vwFaturaCarne C "
                           "INNER JOIN %1 D ON D.%2 = C.id "
                           "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                           "C.idFormaPagamento AND FP.flEmiteCarne = 1 "
                           "INNER JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
                           "%8"
                           "INNER JOIN vwLoja L ON L.idLoja = D.idLoja "
                           "LEFT JOIN segUsuario U ON U.idPessoa = D.idVendedor "
                           "WHERE C.flVenda = %6 AND C.id = :id AND C.idFatura IN %7 "
                           "ORDER BY C.dtVencimento, C.idFatura")
                    .arg(dono, chave,
                         flVenda ? QStringLiteral("cdVenda") : QStringLiteral("cdDuplicata"),
                         flVenda ? QStringLiteral("D.dtVenda") : QStringLiteral("D.dtRegistro"),
                         flVenda ? QStringLiteral("C.prcDesconto")
                                 : QStringLiteral("FP.prcDesconto"),
                         flVenda ? QStringLiteral("1") : QStringLiteral("0"),
                         db::Dialect::inList(chaves),
                         sqlpessoa::JuntaEndereco(QStringLiteral("E"),
                                                  QStringLiteral("P.idLogradouro")),
                         endereco.join(QStringLiteral(", "))));
    qryCarne->ParamByName(QStringLiteral("id")).Value = ChaveID;
    Local->AbreConexao(*qryCarne);

    // Names that the report layout can refer to. They are matched by position with the values
    // given to appendRow below, so a column must be added, moved or removed in both places.
    const QStringList colunas{QStringLiteral("id"),
                              QStringLiteral("cdCarne"),
                              QStringLiteral("dtEmissao"),
                              QStringLiteral("Tipo"),
                              QStringLiteral("data"),
                              QStringLiteral("nmPessoa"),
                              QStringLiteral("cdCPFCNPJ"),
                              QStringLiteral("cdLoja"),
                              QStringLiteral("nmLoja"),
                              QStringLiteral("nmLogradouro"),
                              QStringLiteral("nmCidade"),
                              QStringLiteral("nmBairro"),
                              QStringLiteral("nnEndereco"),
                              QStringLiteral("dsComplemento"),
                              QStringLiteral("cdTelefones"),
                              QStringLiteral("idFatura"),
                              QStringLiteral("cdReferencia"),
                              QStringLiteral("vlFatura"),
                              QStringLiteral("dtVencimento"),
                              QStringLiteral("idFormaPagamento"),
                              QStringLiteral("dsFormaPagamento"),
                              QStringLiteral("qtDiasJuros"),
                              QStringLiteral("vlJuros"),
                              QStringLiteral("Status"),
                              QStringLiteral("dtPago"),
                              QStringLiteral("vlPago"),
                              QStringLiteral("vlMulta"),
                              QStringLiteral("EnderecoLoja"),
                              QStringLiteral("CidadeLoja"),
                              QStringLiteral("BairroLoja"),
                              QStringLiteral("RazaoLoja"),
                              QStringLiteral("TelefonesLoja"),
                              QStringLiteral("cdBarras"),
                              QStringLiteral("nmLogin"),
                              QStringLiteral("prcDesconto"),
                              QStringLiteral("vlDesconto")};
    m_relatorio = std::make_shared<report::TableDataSource>(colunas);
    // Read once before the loop, so the slips of one run carry the same issue date.
    const QString hoje = Local->DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
    for (qryCarne->First(); !qryCarne->Eof(); qryCarne->Next()) {
        const auto f = [this](const char* nome) {
            return qryCarne->FieldByName(QLatin1String(nome));
        };
        // t gives trimmed text for fields that are joined or changed to upper case; v hands over
        // the raw value, so that dates and numbers keep their type.
        const auto t = [&f](const char* nome) { return f(nome).AsString().trimmed(); };
        const auto v = [&f](const char* nome) {
            return report::Value::fromVariant(f(nome).Value());
        };
        // The 1 or 2 in front matches the suffix of the booklet code. An empty result means the
        // numbers do not fit into the barcode; the slip is kept and its reference reported to the
        // caller.
        const QString barras = CodigoBarrasCarne(
                flVenda ? 1 : 2, f("codigo").AsString().toLongLong(), f("idFatura").AsInteger());
        if (barras.isEmpty() && semCodigo) *semCodigo << t("cdReferencia");
        // A missing discount counts as 0 per cent, which makes the discount amount zero as well.
        const double prc = f("prcDesconto").IsNull() ? 0 : f("prcDesconto").AsFloat();
        // The discount is printed as an amount too: 5 per cent of an instalment of 200.00 gives
        // 10.00.
        const Currency desconto = f("vlFatura").AsCurrency().percent(prc);
        // Type "F" has the document formatted as a CPF; any other value is treated as a CNPJ.
        const bool fisica = t("Tipo") == QLatin1String("F");
        // Some values are put together here: the state follows the city only if there is a city,
        // the store's number follows its street only if there is one, and the status reads PAGO as
        // soon as vlPago is not null.
        m_relatorio->appendRow(
                {v("id"),
                 t("codigo") + (flVenda ? QStringLiteral("-1") : QStringLiteral("-2")),
                 hoje,
                 t("Tipo"),
                 v("data"),
                 t("cdPessoa") + QStringLiteral(" - ") + t("nmPessoa").toUpper(),
                 fisica ? TGeral::FormataCPF(t("cdCPFCNPJ")) : TGeral::FormataCNPJ(t("cdCPFCNPJ")),
                 v("cdLoja"),
                 t("nmLoja").toUpper(),
                 t("nmLogradouro").toUpper(),
                 t("nmCidade").isEmpty()
                         ? QString()
                         : (t("nmCidade") + QStringLiteral(", ") + t("sgEstado")).toUpper(),
                 t("nmBairro").toUpper(),
                 t("nnEndereco"),
                 t("dsComplemento").toUpper(),
                 telefones(t("cdTelefoneFixo"), t("cdTelefoneC1"), t("cdTelefoneC2")),
                 v("idFatura"),
                 t("cdReferencia"),
                 f("vlFatura").AsCurrency(),
                 v("dtVencimento"),
                 v("idFormaPagamento"),
                 t("dsFormaPagamento"),
                 v("qtDiasJuros"),
                 f("vlJuros").AsCurrency().toDouble(),
                 f("vlPago").IsNull() ? QString() : QStringLiteral("PAGO"),
                 v("dtPago"),
                 v("vlPago"),
                 f("vlMulta").AsCurrency(),
                 (t("EnderecoLoja") +
                  (t("NumeroLoja").isEmpty() ? QString() : QStringLiteral(", ") + t("NumeroLoja")))
                         .toUpper(),
                 t("CidadeLoja").toUpper(),
                 t("BairroLoja").toUpper(),
                 t("RazaoLoja").toUpper(),
                 telefones(t("FixoLoja"), t("C1Loja"), t("C2Loja")),
                 barras,
                 t("nmLogin"),
                 prc,
                 desconto});
    }
    // The rows have been copied into m_relatorio by now, so preview and print work without the
    // query.
    qryCarne->Close();
}

/*
 * Searches sales and duplicatas with one statement and hands the chosen row back through ChaveID
 * and flVenda. The text comes from the edit box, or from Busca when code drives the search, and
 * btnBtnLocalizaClick runs the statement of SqlLocaliza and fills the tree. A row carries its key
 * as hidden data on column 0 and its type as the text of column 2, where Seleciona reads them
 * back. Enter searches in the edit box and picks in the tree.
 */
#include "ufrmLocalizaFaturas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TfrmLocalizaFaturas::TfrmLocalizaFaturas(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLocalizaFaturas"));
    setWindowTitle(QStringLiteral("Localizar "));
    CmbLocalizaPor = new QComboBox(this);
    CmbLocalizaPor->setObjectName(QStringLiteral("CmbLocalizaPor"));
    // The order must match the enum Opcao, because the current index is passed to SqlLocaliza as
    // the option.
    CmbLocalizaPor->addItems({QStringLiteral("Venda / Duplicata"), QStringLiteral("Cliente"),
                              QStringLiteral("CPF / CNPJ")});
    EdtTextoLocaliza = new QLineEdit(this);
    EdtTextoLocaliza->setObjectName(QStringLiteral("EdtTextoLocaliza"));
    EdtTextoLocaliza->setProperty("EnterAsTab", false);
    btnBtnLocaliza = new QPushButton(QStringLiteral("Localiza"), this);
    btnBtnLocaliza->setObjectName(QStringLiteral("btnBtnLocaliza"));
    // Enter in the edit box already searches through returnPressed; an auto-default button in a Qt
    // dialog could be clicked by the same key and search twice.
    btnBtnLocaliza->setAutoDefault(false);
    lsvRegistros = new QTreeWidget(this);
    lsvRegistros->setObjectName(QStringLiteral("lsvRegistros"));
    lsvRegistros->setRootIsDecorated(false);
    lsvRegistros->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Data"),
                                   QStringLiteral("Tipo"), QStringLiteral("Cliente"),
                                   QStringLiteral("Faturas"), QStringLiteral("Pagas")});
    lsvRegistros->installEventFilter(this);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Localizar por:"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Informação a ser pesquisada:"), this), 0, 1);
    g->addWidget(CmbLocalizaPor, 1, 0);
    g->addWidget(EdtTextoLocaliza, 1, 1);
    g->addWidget(btnBtnLocaliza, 1, 2);
    g->addWidget(lsvRegistros, 2, 0, 1, 3);
    g->setColumnStretch(1, 1);
    resize(720, 420);
    Liga(EdtTextoLocaliza, &QLineEdit::returnPressed, [this] { btnBtnLocalizaClick(); });
    Liga(btnBtnLocaliza, &QPushButton::clicked, [this] { btnBtnLocalizaClick(); });
    Liga(lsvRegistros, &QTreeWidget::itemDoubleClicked, [this] { Seleciona(); });
}

// The focus is set after the base class has done its own work, so that the user can type at once.
void TfrmLocalizaFaturas::FormShow() {
    TfrmSimples::FormShow();
    EdtTextoLocaliza->setFocus();
}

// Takes Return and the keypad Enter on the list as a pick. Returning true consumes the key, so
// neither the tree nor the dialog acts on it as well; other events go on to the base class.
bool TfrmLocalizaFaturas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvRegistros && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Evento([this] { Seleciona(); });
            return true;
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

// Sales, then duplicatas, with at least one paid instalment, each counted
// on its own instalments (not on a count of every owner's).
QString TfrmLocalizaFaturas::SqlLocaliza(const db::Dialect& d, int opcao) {
    // Builds the condition for one half of the union. The code is cast to text because it is
    // matched as a pattern. The default branch serves CpfCnpj and also any index outside the enum,
    // such as -1 from a box with no selection.
    const auto filtro = [&](const QString& codigo) {
        switch (opcao) {
        case VendaDuplicata:
            return d.likeTypedPattern(d.castText(codigo), QStringLiteral(":texto"));
        case Cliente: return d.contains(QStringLiteral("P.nmPessoa"), QStringLiteral(":texto"));
        default: return d.contains(QStringLiteral("P.cdCPFCNPJ"), QStringLiteral(":texto"));
        }
    };
    // For idVenda, V and the paid condition this gives a count over tbgFatura X where X.idVenda =
    // V.idVenda, flExcluida is 0 and vlPago is not null. An empty condition counts paid and unpaid
    // alike.
    const auto conta = [](const QString& chave, const QString& dono, const QString& condicao) {
        return QStringLiteral("(SELECT COUNT(*) FROM tbgFatura X WHERE X.%1 = %2.%1 AND "
                              "X.flExcluida = 0%3)")
                .arg(chave, dono, condicao);
    };
    const QString pagas = QStringLiteral(" AND X.vlPago IS NOT NULL");
    // Both halves must keep the same columns in the same order, since a union takes its names from
    // the first one. A sale with three instalments and one paid shows 3 and 1; with none paid,
    // EXISTS drops it. The keys come from two tables and can coincide, so Tipo is needed to tell
    // the rows apart.
    return QStringLiteral("SELECT V.idVenda AS Id, V.cdVenda AS cd, V.dtVenda AS Data, ") +
           conta(QStringLiteral("idVenda"), QStringLiteral("V"), QString()) +
           QStringLiteral(" AS qtTotal, ") +
           conta(QStringLiteral("idVenda"), QStringLiteral("V"), pagas) +
           QStringLiteral(" AS qtdPagas, L.nmLoja, P.nmPessoa, P.cdCPFCNPJ, 'VENDA' AS Tipo FROM "
                          "tbgVenda V "
                          "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja INNER JOIN vwPessoa P ON "
                          "P.idPessoa = V.idPessoa WHERE EXISTS (SELECT 1 FROM tbgFatura X WHERE "
                          "X.idVenda = V.idVenda AND X.flExcluida = 0 AND X.vlPago IS NOT NULL) "
                          "AND ") +
           filtro(QStringLiteral("V.cdVenda")) +
           QStringLiteral(" UNION ALL SELECT D.idDuplicata, D.cdDuplicata, D.dtRegistro, ") +
           conta(QStringLiteral("idDuplicata"), QStringLiteral("D"), QString()) +
           QStringLiteral(", ") + conta(QStringLiteral("idDuplicata"), QStringLiteral("D"), pagas) +
           QStringLiteral(", L.nmLoja, P.nmPessoa, P.cdCPFCNPJ, 'DUPLICATA' FROM finDuplicata D "
                          "INNER JOIN tbgLoja L ON L.idLoja = D.idLoja INNER JOIN vwPessoa P ON "
                          "P.idPessoa = D.idPessoa WHERE EXISTS (SELECT 1 FROM tbgFatura X WHERE "
                          "X.idDuplicata = D.idDuplicata AND X.flExcluida = 0 AND X.vlPago IS "
                          "NOT NULL) AND ") +
           filtro(QStringLiteral("D.cdDuplicata"));
}

void TfrmLocalizaFaturas::btnBtnLocalizaClick() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlLocaliza(DM->ADOConnection1->dialect(), CmbLocalizaPor->currentIndex()));
    // One value is bound although :texto stands in both halves of the union.
    q.ParamByName(QStringLiteral("texto")).Value =
            db::Dialect::searchText(EdtTextoLocaliza->text().trimmed());
    Local->AbreConexao(q);
    // The earlier rows are cleared only once the new query has been opened.
    lsvRegistros->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const auto f = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
        auto* it = new QTreeWidgetItem(
                lsvRegistros,
                {f("cd").AsString(), f("Data").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                 f("Tipo").AsString(), f("nmPessoa").AsString().trimmed(), f("qtTotal").AsString(),
                 f("qtdPagas").AsString()});
        it->setData(0, Qt::UserRole, f("Id").AsInteger());
    }
    // With a result, the focus moves to the first row so that Enter picks it; with none it stays
    // where it was, ready for another try.
    if (lsvRegistros->topLevelItemCount() > 0) {
        lsvRegistros->setCurrentItem(lsvRegistros->topLevelItem(0));
        lsvRegistros->setFocus();
    }
}

// Without a current row nothing happens and the dialog stays open. The key and the type are stored
// before the modal result is set, so the caller finds them ready.
void TfrmLocalizaFaturas::Seleciona() {
    const QTreeWidgetItem* it = lsvRegistros->currentItem();
    if (!it) return;
    ChaveID = it->data(0, Qt::UserRole).toInt();
    // Compares the shown text with the literal written by SqlLocaliza. Translating that literal or
    // moving the column would turn each pick into a duplicata.
    flVenda = it->text(2) == QLatin1String("VENDA");
    setModalResult(mrOk);
}

// The position of a label in this list is the option number Busca expects.
QStringList TfrmLocalizaFaturas::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < CmbLocalizaPor->count(); ++i) t << CmbLocalizaPor->itemText(i);
    return t;
}

// Setting the text from code does not emit returnPressed, so the search has to be called
// explicitly.
void TfrmLocalizaFaturas::Busca(int opcao, const QString& texto) {
    CmbLocalizaPor->setCurrentIndex(opcao);
    EdtTextoLocaliza->setText(texto);
    btnBtnLocalizaClick();
}

// Counts the rows of the last search, sales and duplicatas together; it is zero before the first
// one.
int TfrmLocalizaFaturas::Encontrados() const { return lsvRegistros->topLevelItemCount(); }

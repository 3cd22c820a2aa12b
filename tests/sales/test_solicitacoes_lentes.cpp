// The lens orders of a sale on its "Laboratório" page, and the start of a new
// one through the lens-order form of another subsystem.
#include "SalesTest.h"
#include "core/FormRegistry.h"
#include "core/SolicitacaoLentes.h"
#include "core/ufrmSimples.h"
#include "sales/SolicitacoesLentesVenda.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

// Stands for the lens-order form: keeps what the sale handed over.
class FormLentesDeTeste : public TfrmSimples, public ISolicitacaoLentes {
public:
    // The object name is what the tests' onModal handlers look for, so the two have to stay the
    // same.
    explicit FormLentesDeTeste(QWidget* parent) : TfrmSimples(parent) {
        setObjectName(QStringLiteral("frmLentesTeste"));
    }
    // Keeps a copy of the data and returns true to accept it. The copy can still be read after the
    // form is gone.
    bool IniciaInclusao(const NovaSolicitacaoLentes& d) override {
        recebido = d;
        return true;
    }
    void IniciaVisualizacao(int idOS) override { visto = idOS; }
    // Both fields are static because the registry's factory creates the form and the tests never
    // hold a pointer to it. Their values therefore also outlast a test and a loop pass.
    static inline NovaSolicitacaoLentes recebido;
    static inline int visto = 0;
};

// Each test gets a shop, a sale and a doctor, and adds its lens orders with os().
class SolicitacoesLentes : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        idLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (4, 'LOJA "
                                       "NORTE') RETURNING idLoja"))
                         .toInt();
        idVenda = criaVenda(700);
        // A doctor takes two rows: the person, who carries the name, and the tbgMedico row
        // pointing to it. Orders refer to the second key, idMedico, and not to the local medico.
        const int medico = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                                 "VALUES ('DR. PAULO', 1) RETURNING idPessoa"))
                                   .toInt();
        idMedico = scalar(QStringLiteral("INSERT INTO tbgMedico (idPessoa, cdCRM) VALUES (:p, 'CRM "
                                         "1234') RETURNING idMedico"),
                          {{QStringLiteral("p"), medico}})
                           .toInt();
    }
    // The doctor is a QVariant so that a test can pass an empty one, which is stored as null. The
    // sale is a parameter so that orders of another sale can be written too. Date, patient and
    // shop are the same in every order.
    void os(int cdOS, int status, const QVariant& medico, int venda) {
        exec(QStringLiteral("INSERT INTO labOS (cdOS, idVenda, idLoja, idStatusOS, dtOS, "
                            "nmPaciente, idMedico) "
                            "VALUES (:c, :v, :l, :s, '2026-03-10 14:05:00', 'PEDRO PACIENTE', :m)"),
             {{QStringLiteral("c"), cdOS},
              {QStringLiteral("v"), venda},
              {QStringLiteral("l"), idLoja},
              {QStringLiteral("s"), status},
              {QStringLiteral("m"), medico}});
    }
    static QStringList linhas(QTreeWidget* lsv) {
        QStringList out;
        for (int i = 0; i < lsv->topLevelItemCount(); ++i) {
            QStringList c;
            for (int k = 0; k < lsv->columnCount(); ++k) c << lsv->topLevelItem(i)->text(k);
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    int idLoja = 0, idVenda = 0, idMedico = 0;
};

TEST_F(SolicitacoesLentes, ListsTheSalesOrdersAndStartsANewOneOnceTheLensFormExists) {
    // The three orders cover a normal one, one without a doctor and one of another sale, which
    // must not be listed.
    os(11, 2, idMedico, idVenda);
    os(12, 5, QVariant(), idVenda);
    os(99, 1, idMedico, criaVenda(701));
    TSolicitacoesLentesVenda aba;
    aba.Venda = VendaAtual{idVenda, QStringLiteral("700"), QStringLiteral("9 - ANA COMPRADORA"),
                           QStringLiteral("PEDRO PACIENTE"), idLoja};
    aba.show();
    aba.MontaSolicitacoes();
    // In the second row the doctor's cell is empty, without the dash that joins name and CRM in
    // the first. Statuses 2 and 5 must appear as their descriptions.
    EXPECT_EQ(linhas(aba.lsvSolicitacoes),
              (QStringList{QStringLiteral("11|Atendida|10/03/2026 14:05|PEDRO PACIENTE|DR. PAULO - "
                                          "CRM 1234|LOJA NORTE"),
                           QStringLiteral("12|Pendente de Autorização|10/03/2026 14:05|PEDRO "
                                          "PACIENTE||LOJA NORTE")}));
    // The first column carries the order's key as user data, apart from the visible order code 11.
    // The next test relies on it to know which order was opened.
    EXPECT_GT(aba.lsvSolicitacoes->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
    // The lens-order form belongs to a subsystem not registered yet.
    EXPECT_FALSE(aba.btnAdicionar->isEnabled());

    FormRegistry::instance().add(
            QString::fromLatin1(TSolicitacoesLentesVenda::FormularioLentes),
            [](QWidget* pai) -> QWidget* { return new FormLentesDeTeste(pai); });
    // The button follows the registry only when the list is built, so it has to be built again
    // after the form is registered.
    aba.MontaSolicitacoes();
    ASSERT_TRUE(aba.btnAdicionar->isEnabled());
    // The server time is set to a known value because the new order's dtConsulta is compared with
    // it after the click.
    Local->dtServidor = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    // The handler plays the part of a user saving in the form: it writes order 13 and returns
    // mrOk. It runs inside the click below, so the row exists before the page gets control back.
    dialogs->onModal(QStringLiteral("frmLentesTeste"), [this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Solicitação de Lentes"));
        os(13, 1, idMedico, idVenda);
        return static_cast<int>(mrOk);
    });
    QTest::mouseClick(aba.btnAdicionar, Qt::LeftButton);
    const NovaSolicitacaoLentes& r = FormLentesDeTeste::recebido;
    EXPECT_EQ(r.idVenda, idVenda);
    EXPECT_EQ(r.cdVenda, QStringLiteral("700"));
    EXPECT_EQ(r.comprador, QStringLiteral("9 - ANA COMPRADORA"));
    EXPECT_EQ(r.paciente, QStringLiteral("PEDRO PACIENTE"));
    EXPECT_EQ(r.dtConsulta, Local->dtServidor);
    EXPECT_EQ(r.idLojaOS, idLoja);
    // Saved: the list shows the new order.
    EXPECT_EQ(aba.lsvSolicitacoes->topLevelItemCount(), 3);
}

// An order of the list opens in the lens-order form, read only, with Enter or
// a double click on its row.
TEST_F(SolicitacoesLentes, EnterOrADoubleClickOpensTheOrderOfTheRowReadOnly) {
    // With two orders, opening the wrong row would hand over a different key.
    os(21, 1, idMedico, idVenda);
    os(22, 2, idMedico, idVenda);
    FormRegistry::instance().add(
            QString::fromLatin1(TSolicitacoesLentesVenda::FormularioLentes),
            [](QWidget* pai) -> QWidget* { return new FormLentesDeTeste(pai); });
    TSolicitacoesLentesVenda aba;
    aba.Venda = VendaAtual{idVenda, QStringLiteral("700"), QStringLiteral("9 - ANA COMPRADORA"),
                           QStringLiteral("PEDRO PACIENTE"), idLoja};
    aba.show();
    aba.MontaSolicitacoes();
    ASSERT_EQ(aba.lsvSolicitacoes->topLevelItemCount(), 2);
    // Each case pairs a row with the gesture that opens it. The rows differ, so a page that opened
    // the first order whatever was chosen would fail the second case.
    const struct {
        const char* nome;
        int linha;
        std::function<void(QTreeWidget*, QTreeWidgetItem*)> abre;
    } casos[] = {
            {"Enter", 0,
             [](QTreeWidget* l, QTreeWidgetItem*) { QTest::keyClick(l, Qt::Key_Return); }},
            {"double click", 1,
             [](QTreeWidget* l, QTreeWidgetItem* it) {
                 // As a user's: the first press picks the row the second opens.
                 QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                                   l->visualItemRect(it).center());
                 QTest::mouseDClick(l->viewport(), Qt::LeftButton, {},
                                    l->visualItemRect(it).center());
             }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Being static, visto would keep the key from the previous pass. At 0 it matches no listed
        // order unless the form is really asked to show one.
        FormLentesDeTeste::visto = 0;
        QTreeWidgetItem* item = aba.lsvSolicitacoes->topLevelItem(c.linha);
        // Enter acts on the current row, so the row has to be made current before the key is sent.
        aba.lsvSolicitacoes->setCurrentItem(item);
        QString titulo;
        dialogs->onModal(QStringLiteral("frmLentesTeste"), [&titulo](QDialog& d) {
            titulo = d.windowTitle();
            return static_cast<int>(mrCancel);
        });
        c.abre(aba.lsvSolicitacoes, item);
        // The item is read again after the window has closed, so the page must not rebuild the
        // list while an order is viewed; that would destroy the item.
        EXPECT_EQ(FormLentesDeTeste::visto, item->data(0, Qt::UserRole).toInt());
        EXPECT_EQ(titulo, QStringLiteral("Solicitação de Lentes"));
        // Checked in each pass, so a gesture that opens no window is reported under its own case
        // and its handler is not left for the next.
        dialogs->verifyConsumed();
    }
    // Seeing an order changes nothing of the list.
    EXPECT_EQ(aba.lsvSolicitacoes->topLevelItemCount(), 2);
}

} // namespace

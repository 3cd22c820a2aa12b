// Systems and their versions, and the hand-over to the release tool.
#include "SegurancaTest.h"
#include "core/FormRegistry.h"
#include "admin/JanelaVersaoSistema.h"
#include "admin/ufrmCadSistema.h"
#include "admin/ufrmCadVersaoSistema.h"
#include "core/ufrmSimples.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The release tool as the systems registration sees it: its named controls,
// its opening fields and the protocol page.
class TfrmCadVersaoSistemaFalsa : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(bool Incluindo MEMBER Incluindo)
    Q_PROPERTY(int ChaveID MEMBER ChaveID)
    Q_PROPERTY(QString nmSistema MEMBER nmSistema)
public:
    // Builds two pages, version and protocol, with the controls parented inside them, so Qt frees
    // everything with the form. The object names let a caller holding just a QDialog reach each
    // control through findChild, without knowing this class.
    explicit TfrmCadVersaoSistemaFalsa(QWidget* parent = nullptr) : TfrmSimples(parent) {
        auto* paginas = new QTabWidget(this);
        auto* versao = new QWidget;
        auto* lay = new QVBoxLayout(versao);
        // The array counts from 0 and the object names from 1: partes[0] is edtNnVersao1 and
        // partes[3] is edtNnVersao4.
        for (int i = 0; i < 4; ++i) {
            partes[i] = new TIntegerEdt(versao);
            partes[i]->setObjectName(QStringLiteral("edtNnVersao%1").arg(i + 1));
            lay->addWidget(partes[i]);
        }
        data = new DateTimePicker(versao);
        data->setObjectName(QStringLiteral("edtDtLancamento"));
        hora = new QLineEdit(versao);
        hora->setObjectName(QStringLiteral("medtHrLancamento"));
        ativa = new QCheckBox(QStringLiteral("Atualização Ativa"), versao);
        ativa->setObjectName(QStringLiteral("chbFlAtualizacaoAtiva"));
        minima = new QCheckBox(QStringLiteral("Versão Mínima"), versao);
        minima->setObjectName(QStringLiteral("chbFlVersaoMinima"));
        descricao = new QPlainTextEdit(versao);
        descricao->setObjectName(QStringLiteral("mmoDsAtualizacao"));
        for (QWidget* w : std::initializer_list<QWidget*>{data, hora, ativa, minima, descricao})
            lay->addWidget(w);
        paginas->addTab(versao, QStringLiteral("Versão"));
        paginas->addTab(new QWidget, QStringLiteral("Protocolo"));
        // The local variable hides the member of the same name, so the member needs this->.
        // Without the assignment OcultaProtocolo would go through an uninitialised pointer.
        this->paginas = paginas;
        (new QVBoxLayout(this))->addWidget(paginas);
    }
    // Q_INVOKABLE makes the method callable by name through the meta-object. It just records the
    // id, for the test to compare once the tool is open.
    Q_INVOKABLE void MontaProtocolo(int idProtocolo) { protocolo = idProtocolo; }
    // Index 1 is the protocol page because the constructor adds it second. Changing the order of
    // the addTab calls would hide the version page instead.
    Q_INVOKABLE void OcultaProtocolo() { paginas->setTabVisible(1, false); }

    // Bound to the properties above by MEMBER, so setProperty writes straight into these three
    // fields.
    bool Incluindo = false;
    int ChaveID = 0;
    QString nmSistema;
    // Stays 0 until MontaProtocolo is called, so a test expecting 77 also proves that the call
    // took place.
    int protocolo = 0;
    // These pointers are owned by the form through Qt parents and are valid only while the dialog
    // lives, which for the tests means inside the onModal callback.
    TIntegerEdt* partes[4];
    DateTimePicker* data;
    QLineEdit* hora;
    QCheckBox* ativa;
    QCheckBox* minima;
    QPlainTextEdit* descricao;
    QTabWidget* paginas;

    QString versao() const {
        return QStringLiteral("%1.%2.%3.%4")
                .arg(partes[0]->Valor())
                .arg(partes[1]->Valor())
                .arg(partes[2]->Valor())
                .arg(partes[3]->Valor());
    }
};

using Partes = TfrmCadSistema::Partes;

} // namespace

class Sistemas : public SegurancaTest {
protected:
    // Empties segSistema after the base set-up, so the system inserted here is the sole row. That
    // lets abreVersoes press Enter without first choosing a row, and lets the listing test expect
    // an exact count.
    void SetUp() override {
        SegurancaTest::SetUp();
        exec(QStringLiteral("DELETE FROM segSistema"));
        // RETURNING hands back the generated key in the same statement. The launch date,
        // 2024-01-10, is the one the grid later shows as 10/01/2024.
        sistema =
                scalar(QStringLiteral("INSERT INTO segSistema (nmSistema, dsURL, flAtiva, "
                                      "flExibirNoPortal, dtLancamento) "
                                      "VALUES ('ZORVI VENDAS', 'https://downloads.example/zorvi', "
                                      "1, 0, '2024-01-10 00:00:00') "
                                      "RETURNING idSistema"))
                        .toInt();
    }
    // Inserts a version directly in the table, past the form and its rules, and returns its key.
    // Nothing here keeps one minimum per system, so a test that marks two gets two. The launch
    // moment is the same for each version, so order in the tests comes from the numbers or from
    // the order of insertion, not from dates.
    int versao(const Partes& p, bool minima = false, bool ativa = true,
               const QString& descricao = QStringLiteral("Correções")) {
        return scalar(QStringLiteral("INSERT INTO segVersaoSistema (idSistema, nnVersao1, "
                                     "nnVersao2, nnVersao3, nnVersao4, dsVersao, "
                                     "dtLancamento, flAtiva, flVersaoMinima) "
                                     "VALUES (:s, :a, :b, :c, :d, :ds, '2024-03-05 14:30:00', :at, "
                                     ":m) RETURNING idVersaoSistema"),
                      {{QStringLiteral("s"), sistema},
                       {QStringLiteral("a"), p[0]},
                       {QStringLiteral("b"), p[1]},
                       {QStringLiteral("c"), p[2]},
                       {QStringLiteral("d"), p[3]},
                       {QStringLiteral("ds"), descricao},
                       {QStringLiteral("at"), ativa ? 1 : 0},
                       {QStringLiteral("m"), minima ? 1 : 0}})
                .toInt();
    }
    // The form on the "Versões" page of the first system.
    void abreVersoes(TfrmCadSistema& f) {
        // Enter on the grid must lead to the data page before the versions page inside it can be
        // chosen. A failed ASSERT returns from this helper alone; the calling test goes on.
        f.show();
        QTest::keyClick(f.dbg, Qt::Key_Return);
        ASSERT_EQ(f.PGC->currentWidget(), f.tbsDados);
        f.pgcDados->setCurrentWidget(f.tbsVersoes);
    }
    // Reads column 1, the version text, from top to bottom, so comparing the result checks the
    // order as well as the content.
    QStringList versoesListadas(TfrmCadSistema& f) {
        QStringList out;
        for (int i = 0; i < f.lsvVersoes->topLevelItemCount(); ++i)
            out << f.lsvVersoes->topLevelItem(i)->text(1);
        return out;
    }
    // Picks the first item whose version text matches exactly. When none does, the failure is
    // recorded but the test continues with whatever selection was there before.
    void seleciona(TfrmCadSistema& f, const QString& versao) {
        for (int i = 0; i < f.lsvVersoes->topLevelItemCount(); ++i)
            if (f.lsvVersoes->topLevelItem(i)->text(1) == versao) {
                f.lsvVersoes->setCurrentItem(f.lsvVersoes->topLevelItem(i));
                return;
            }
        ADD_FAILURE() << "no version " << versao.toStdString();
    }
    // A column name cannot be a bound parameter, so it is pasted into the SQL and callers pass
    // literals; the key is bound. A row that no longer exists reads as null, which the delete test
    // uses.
    QVariant campoVersao(int id, const char* campo) {
        return scalar(QStringLiteral("SELECT %1 FROM segVersaoSistema WHERE idVersaoSistema = :v")
                              .arg(QLatin1String(campo)),
                      {{QStringLiteral("v"), id}});
    }
    // Key of the system SetUp inserts. Googletest builds a new fixture object for each test, so no
    // value carries over.
    int sistema = 0;
};

// Runs first, before any test of this program registers a release tool.
TEST_F(Sistemas, WithoutTheReleaseToolVersionsCanOnlyBeManagedNotPrepared) {
    // The registry is shared by the whole process and later tests add a tool to it, so this test
    // depends on running before them. The assertion makes a changed order fail here, not further
    // down with a less clear message.
    ASSERT_FALSE(FormRegistry::instance().contains(JanelaVersaoSistema::Classe));
    versao({2, 0, 8, 9});
    TfrmCadSistema f;
    abreVersoes(f);
    EXPECT_FALSE(f.btnIncluir->isEnabled());
    EXPECT_FALSE(f.btnAlterar->isEnabled());
    EXPECT_FALSE(f.Aterar1->isEnabled());
    // Reached anyway (a double click on the list): nothing happens.
    seleciona(f, QStringLiteral("2.0.8.9"));
    // The handlers are called directly because a disabled button ignores a mouse click. The empty
    // message list then shows that they neither ask nor complain.
    f.btnIncluirClick();
    f.btnAlterarClick();
    EXPECT_TRUE(dialogs->messages.empty());
    // Deleting needs no release tool, so it stays available.
    EXPECT_TRUE(f.btnExcluir->isEnabled());
}

TEST(VersaoSugerida, FollowsTheNewestVersion) {
    struct Caso {
        Partes ultima;
        Partes sugerida;
    };
    const Caso casos[] = {
            {{1, 0, 0, 0}, {1, 0, 0, 1}},  {{2, 0, 8, 9}, {2, 0, 9, 0}},
            {{2, 0, 9, 9}, {2, 1, 0, 0}},  {{2, 9, 9, 9}, {3, 0, 0, 0}},
            {{9, 9, 9, 9}, {10, 0, 0, 0}}, {{10, 0, 0, 9}, {10, 0, 1, 0}},
    };
    // Compared as text so that a failure prints readable versions; the streamed value tells which
    // case it was.
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmCadSistema::TextoVersao(TfrmCadSistema::ProximaVersao(c.ultima)),
                  TfrmCadSistema::TextoVersao(c.sugerida))
                << TfrmCadSistema::TextoVersao(c.ultima).toStdString();
}

TEST_F(Sistemas, TheSuggestionComparesVersionsAsNumbers) {
    TfrmCadSistema f;
    f.show();
    // Set by hand because SugereVersao works on the system in ChaveID and no row has been opened
    // here.
    f.ChaveID = sistema;
    EXPECT_EQ(TfrmCadSistema::TextoVersao(f.SugereVersao()), QStringLiteral("1.0.0.0"));
    versao({9, 9, 9, 9});
    versao({10, 0, 0, 0});
    versao({2, 0, 8, 9});
    EXPECT_EQ(TfrmCadSistema::TextoVersao(f.SugereVersao()), QStringLiteral("10.0.0.1"));
}

TEST_F(Sistemas, ListsSystemsWithTheMostRecentlyRegisteredVersion) {
    versao({2, 0, 9, 0});
    versao({2, 0, 8, 9}); // registered later, though older
    exec(QStringLiteral("INSERT INTO segSistema (nmSistema, flAtiva, flExibirNoPortal) VALUES "
                        "('ARQUIVO MORTO', 0, 1)"));
    TfrmCadSistema f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Sistemas"));
    EXPECT_FALSE(f.ToolBar1->isVisible());
    // Fatal on purpose, since the loop below reads rows 0 and 1 by index.
    ASSERT_EQ(f.QRY->RecordCount(), 2);
    // Expected in name order: ARQUIVO MORTO comes first although it was inserted last.
    const struct {
        const char* nome;
        const char* data;
        const char* versao;
        const char* status;
    } esperados[] = {{"ARQUIVO MORTO", "", "1.0.0.0", "Inativo"},
                     {"ZORVI VENDAS", "10/01/2024", "2.0.8.9", "Ativo"}};
    for (int linha = 0; linha < 2; ++linha) {
        const auto& e = esperados[linha];
        // Takes the text the grid displays, not the raw field, so the date format and the wording
        // of the status are tested too.
        auto celula = [&](int coluna) {
            return f.dbg->cellText(f.dbg->model()->index(linha, coluna));
        };
        EXPECT_EQ(celula(0), QString::fromUtf8(e.nome));
        EXPECT_EQ(celula(1), QString::fromUtf8(e.data));
        EXPECT_EQ(celula(2), QString::fromUtf8(e.versao));
        EXPECT_EQ(celula(3), QString::fromUtf8(e.status));
    }
    // Collects the title of each column the model has, so an added, removed or moved column fails
    // the comparison.
    QStringList titulos;
    for (int c = 0; c < f.dbg->model()->columnCount(); ++c)
        titulos << f.dbg->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Nome"), QStringLiteral("Dt. Lançamento"),
                                    QStringLiteral("Versão"), QStringLiteral("Status")}));
}

TEST_F(Sistemas, VersionsAreListedNewestFirstWithTheMinimumInRed) {
    // Inserted out of order on purpose, and with 150 characters of description to exceed what the
    // list shows.
    versao({2, 0, 9, 0}, false, true, QString(150, QLatin1Char('x')));
    const int minima = versao({2, 0, 10, 0}, true, false);
    versao({2, 0, 8, 9});
    exec(QStringLiteral("INSERT INTO proProtocoloVersaoSistema (idVersaoSistema, idProtocolo) "
                        "VALUES (:v, 321)"),
         {{QStringLiteral("v"), minima}});
    TfrmCadSistema f;
    abreVersoes(f);
    EXPECT_EQ(versoesListadas(f),
              (QStringList{QStringLiteral("2.0.10.0"), QStringLiteral("2.0.9.0"),
                           QStringLiteral("2.0.8.9")}));
    // The columns are active, version, launch date, description and protocol, counted from 0.
    QTreeWidgetItem* primeira = f.lsvVersoes->topLevelItem(0);
    EXPECT_EQ(primeira->text(0), QStringLiteral("Não"));
    EXPECT_EQ(primeira->text(2), QStringLiteral("05/03/2024"));
    EXPECT_EQ(primeira->text(4), QStringLiteral("321"));
    EXPECT_EQ(primeira->foreground(1).color(), QColor(Qt::red));
    // The 150 characters are cut to 100 in the list. A version without a protocol shows "0", not
    // an empty cell.
    EXPECT_EQ(f.lsvVersoes->topLevelItem(1)->text(3).size(), 100);
    EXPECT_EQ(f.lsvVersoes->topLevelItem(1)->text(4), QStringLiteral("0"));
    EXPECT_NE(f.lsvVersoes->topLevelItem(1)->foreground(1).color(), QColor(Qt::red));
}

TEST_F(Sistemas, TheMinimumVersionIsNeitherDeletedNorDeactivated) {
    const int minima = versao({2, 0, 9, 0}, true);
    const int outra = versao({2, 0, 8, 9});
    TfrmCadSistema f;
    abreVersoes(f);

    struct Caso {
        QAction* acao;
        const char* semSelecao;
    };
    // The four menu actions share one rule: with nothing selected they report an error naming what
    // was to be done, and go no further.
    for (const Caso& c : {Caso{f.Excluir1, "Selecione uma versão para excluir."},
                          Caso{f.Desativar1, "Selecione uma versão para desativar."},
                          Caso{f.Minima1, "Selecione uma versão para definir como versão mínima."},
                          Caso{f.Ativar1, "Selecione uma versão para ativar."}}) {
        f.lsvVersoes->clearSelection();
        // The reply is queued before the action because the message appears inside trigger(),
        // which returns once it has been answered.
        dialogs->answer(mrOk, QString::fromUtf8(c.semSelecao));
        c.acao->trigger();
        EXPECT_EQ(ultimaMensagem().icon, MsgIcon::Error);
    }

    seleciona(f, QStringLiteral("2.0.9.0"));
    dialogs->answer(mrOk, QStringLiteral("A versão mínima não pode excluída."));
    QTest::mouseClick(f.btnExcluir, Qt::LeftButton);
    dialogs->answer(mrOk, QStringLiteral("Esta é a versão mínima exigida e não pode ser "
                                         "desativada.\rDefina outra versão"));
    f.Desativar1->trigger();
    // One read covers both refusals: a deleted row would give null, hence 0, and a deactivated one
    // would give 0 as well.
    EXPECT_EQ(campoVersao(minima, "flAtiva").toInt(), 1);

    // The same question is answered twice. No must leave both rows in place; Yes removes the row
    // and the list follows without being reopened.
    seleciona(f, QStringLiteral("2.0.8.9"));
    dialogs->answer(mrNo, QStringLiteral("Deseja realmente EXCLUIR estI versão?"));
    QTest::mouseClick(f.btnExcluir, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("segVersaoSistema")), 2);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente EXCLUIR estI versão?"));
    QTest::mouseClick(f.btnExcluir, Qt::LeftButton);
    EXPECT_TRUE(campoVersao(outra, "idVersaoSistema").isNull());
    EXPECT_EQ(versoesListadas(f), QStringList{QStringLiteral("2.0.9.0")});
}

TEST_F(Sistemas, MinimumActivationAndDeactivation) {
    const int antiga = versao({2, 0, 8, 9}, true);
    const int nova = versao({2, 0, 9, 0});
    TfrmCadSistema f;
    abreVersoes(f);
    seleciona(f, QStringLiteral("2.0.9.0"));
    dialogs->answer(mrYes,
                    QStringLiteral("Deseja realmente definir esta versão como a versão mínima?"));
    f.Minima1->trigger();
    // One minimum per system.
    EXPECT_EQ(campoVersao(nova, "flVersaoMinima").toInt(), 1);
    EXPECT_EQ(campoVersao(antiga, "flVersaoMinima").toInt(), 0);

    seleciona(f, QStringLiteral("2.0.8.9"));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente DESATIVAR esta versão?"));
    f.Desativar1->trigger();
    EXPECT_EQ(campoVersao(antiga, "flAtiva").toInt(), 0);
    EXPECT_EQ(f.lsvVersoes->topLevelItem(1)->text(0), QStringLiteral("Não"));
    // Selected again so that the test does not depend on the selection surviving the update of the
    // list.
    seleciona(f, QStringLiteral("2.0.8.9"));
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente ATIVAR esta versão?"));
    f.Ativar1->trigger();
    EXPECT_EQ(campoVersao(antiga, "flAtiva").toInt(), 1);
}

TEST_F(Sistemas, IncluirHandsTheSuggestionToTheReleaseTool) {
    FormRegistry::instance().add<TfrmCadVersaoSistemaFalsa>(JanelaVersaoSistema::Classe);
    versao({2, 0, 9, 9});
    // A fixed clock makes the date and time offered to the tool predictable; the 10 seconds are
    // dropped and the edit reads 16:45.
    setClock(QDateTime(QDate(2024, 6, 3), QTime(16, 45, 10)));
    TfrmCadSistema f;
    abreVersoes(f);
    ASSERT_TRUE(f.btnIncluir->isEnabled());
    // Runs in place of the user while the tool is open, and its return value becomes the result of
    // the dialog. The cast is right because this test registered the class itself.
    dialogs->onModal(JanelaVersaoSistema::Classe, [&](QDialog& d) {
        auto& j = static_cast<TfrmCadVersaoSistemaFalsa&>(d);
        EXPECT_TRUE(j.Incluindo);
        EXPECT_EQ(j.ChaveID, sistema);
        EXPECT_EQ(j.nmSistema, QStringLiteral("ZORVI VENDAS"));
        EXPECT_EQ(j.versao(), QStringLiteral("2.1.0.0"));
        EXPECT_EQ(j.data->date(), QDate(2024, 6, 3));
        EXPECT_EQ(j.hora->text(), QStringLiteral("16:45"));
        // The tool registers the version itself.
        versao({2, 1, 0, 0});
        // After mrOk the form must reload the list but insert nothing: a second insert would show
        // up as a third entry below.
        return mrOk;
    });
    QTest::mouseClick(f.btnIncluir, Qt::LeftButton);
    EXPECT_EQ(versoesListadas(f),
              (QStringList{QStringLiteral("2.1.0.0"), QStringLiteral("2.0.9.9")}));
}

TEST_F(Sistemas, AlterarWritesWhatTheReleaseToolReturns) {
    FormRegistry::instance().add<TfrmCadVersaoSistemaFalsa>(JanelaVersaoSistema::Classe);
    // A line break and more than 100 characters, so text taken from the shortened list column
    // would not match.
    const QString notas = QStringLiteral("- Corrige o troco\n") + QString(150, QLatin1Char('y'));
    const int v = versao({2, 0, 8, 9}, false, true, notas);
    const int comProtocolo = versao({2, 0, 8, 8});
    exec(QStringLiteral("INSERT INTO proProtocoloVersaoSistema (idVersaoSistema, idProtocolo) "
                        "VALUES (:v, 77)"),
         {{QStringLiteral("v"), comProtocolo}});
    TfrmCadSistema f;
    abreVersoes(f);
    seleciona(f, QStringLiteral("2.0.8.9"));
    dialogs->onModal(JanelaVersaoSistema::Classe, [&](QDialog& d) {
        auto& j = static_cast<TfrmCadVersaoSistemaFalsa&>(d);
        EXPECT_FALSE(j.Incluindo);
        EXPECT_EQ(j.versao(), QStringLiteral("2.0.8.9"));
        // The single timestamp 2024-03-05 14:30 reaches the tool as two controls, a date and an
        // hour text.
        EXPECT_EQ(j.data->date(), QDate(2024, 3, 5));
        EXPECT_EQ(j.hora->text(), QStringLiteral("14:30"));
        EXPECT_TRUE(j.ativa->isChecked());
        EXPECT_FALSE(j.minima->isChecked());
        EXPECT_EQ(j.descricao->toPlainText(), notas); // whole, not the list's first 100 characters
        EXPECT_FALSE(j.paginas->isTabVisible(1));
        // Changes four controls and leaves the rest alone, so the checks after the click cover
        // edited values and, through the date, an untouched one.
        j.partes[3]->setValor(7);
        j.minima->setChecked(true);
        j.hora->setText(QStringLiteral("09:05"));
        j.descricao->setPlainText(QStringLiteral("Nova descrição"));
        return mrOk;
    });
    QTest::mouseClick(f.btnAlterar, Qt::LeftButton);
    EXPECT_EQ(campoVersao(v, "nnVersao4").toInt(), 7);
    EXPECT_EQ(campoVersao(v, "flVersaoMinima").toInt(), 1);
    EXPECT_EQ(campoVersao(v, "dsVersao").toString(), QStringLiteral("Nova descrição"));
    db::Query q(&conn());
    q.SQL.setText(
            QStringLiteral("SELECT dtLancamento FROM segVersaoSistema WHERE idVersaoSistema = :v"));
    q.ParamByName(QStringLiteral("v")).Value = v;
    q.Open();
    // The date kept from the row and the hour typed as 09:05 are joined again into one moment,
    // with zero seconds.
    EXPECT_EQ(q.FieldByName(QStringLiteral("dtLancamento")).AsDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
    EXPECT_EQ(versoesListadas(f),
              (QStringList{QStringLiteral("2.0.8.8"), QStringLiteral("2.0.8.7")}));

    // A version linked to a protocol shows it; cancelling writes nothing.
    seleciona(f, QStringLiteral("2.0.8.8"));
    dialogs->onModal(JanelaVersaoSistema::Classe, [&](QDialog& d) {
        auto& j = static_cast<TfrmCadVersaoSistemaFalsa&>(d);
        EXPECT_EQ(j.protocolo, 77);
        j.partes[0]->setValor(5);
        return mrCancel;
    });
    // A Qt signal is a public function, so calling it stands for the double click without needing
    // the item's position on screen.
    f.lsvVersoes->itemDoubleClicked(f.lsvVersoes->currentItem(), 0);
    // Still 2, not the 5 typed in the tool before cancelling.
    EXPECT_EQ(campoVersao(comProtocolo, "nnVersao1").toInt(), 2);

    dialogs->answer(mrOk, QStringLiteral("Selecione uma versão para alterar."));
    // In Qt clearSelection does not reset the current item, so a form going by the current item
    // could still find a version to change here.
    f.lsvVersoes->clearSelection();
    f.Aterar1->trigger();
}

// With the program's own release tool: the same contract, end to end.
TEST_F(Sistemas, TheReleaseToolOfTheProgramTakesAndReturnsTheVersion) {
    // Earlier tests may have put the fake under this same name, so this registration has to take
    // its place. If it did not, the dynamic_cast to a reference below would throw std::bad_cast.
    FormRegistry::instance().add<TfrmCadVersaoSistema>(JanelaVersaoSistema::Classe);
    const int v = versao({2, 0, 8, 9}, false, true, QStringLiteral("- Corrige o troco"));
    TfrmCadSistema f;
    abreVersoes(f);
    seleciona(f, QStringLiteral("2.0.8.9"));
    dialogs->onModal(JanelaVersaoSistema::Classe, [&](QDialog& d) {
        auto& j = dynamic_cast<TfrmCadVersaoSistema&>(d);
        EXPECT_FALSE(j.Incluindo);
        EXPECT_EQ(j.ChaveID, sistema);
        EXPECT_EQ(j.nmSistema, QStringLiteral("ZORVI VENDAS"));
        EXPECT_EQ(j.VersaoTexto(), QStringLiteral("2.0.8.9"));
        EXPECT_EQ(j.mmoDsAtualizacao->toPlainText(), QStringLiteral("- Corrige o troco"));
        // The page is found through its widget, so the check does not depend on the order of the
        // tabs in the real tool.
        EXPECT_FALSE(j.PageControl1->isTabVisible(j.PageControl1->indexOf(j.tbsProtocolo)));
        j.edtNnVersao4->setValor(8);
        j.chbFlAtualizacaoAtiva->setChecked(false);
        return mrOk;
    });
    QTest::mouseClick(f.btnAlterar, Qt::LeftButton);
    EXPECT_EQ(campoVersao(v, "nnVersao4").toInt(), 8);
    EXPECT_EQ(campoVersao(v, "flAtiva").toInt(), 0);
    EXPECT_EQ(versoesListadas(f), QStringList{QStringLiteral("2.0.8.8")});
}

#include "test_sistema.moc"

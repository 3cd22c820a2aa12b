// The lens order: the figures derived from what is typed, the event type of a
// save, the save as one unit with its event and notice, and the form in its
// three modes, from a sale to the printout.
#include "LaboratorioTest.h"
#include "core/FormRegistry.h"
#include "core/LabelClicavel.h"
#include "database/procedures/lab/Laboratorio.h"
#include "laboratory/orders/AbasSolicitacao.h"
#include "laboratory/orders/Solicitacao.h"
#include "laboratory/orders/ufrmEscolherImagemLente.h"
#include "laboratory/orders/ufrmSolicitacaoLentes.h"
#include "laboratory/workflow/ufrmCadWorkFlow.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "sales/SolicitacoesLentesVenda.h"
#include "stock/ufrmCadImagemTipoLente.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// ------------------------------------------------------------ figures

TEST(MedidasLente, DpAndBlankDiameterFollowTheTypedFarDnp) {
    // PONTE 18, AM. 52, AH. 50 throughout.
    const struct Case {
        // od and oe are the texts as typed, and dp is their sum in hundredths: "31,5" and "32"
        // give 3150 + 3200 = 6350. With the bridge, AM. and AH. held fixed, dp and dbloco add up
        // to 12200 in the rows that have both, so a wider DP leaves a smaller blank: 12200 - 6350
        // = 5850.
        const char* nome;
        const char* od;
        const char* oe;
        std::optional<qint64> dp; // hundredths; none: not a number
        std::optional<qint64> dbloco;
    } casos[] = {
            {"comma", "31,5", "32", 6350, 5850},
            {"point", "31.5", "32", 6350, 5850},
            {"both empty", "", "", 0, 12200},
            {"one empty", "31,25", " ", 3125, 9075},
            {"letters", "31,5a", "32", std::nullopt, std::nullopt},
            {"thousands point and comma", "1.031,5", "32", std::nullopt, std::nullopt},
            {"three decimals", "31,555", "32", std::nullopt, std::nullopt},
            // A D. N. P is a face's measure: no DP of thirty kilometres.
            {"a figure no face has", "30185238", "31", std::nullopt, std::nullopt},
            {"below any face", "9,99", "31", std::nullopt, std::nullopt},
            {"the widest face", "45", "45", 9000, 3200},
            {"past it", "45,01", "30", std::nullopt, std::nullopt},
            {"the narrowest face", "15", "15", 3000, 9200},
    };
    // An empty or blank side counts as zero, so "31,25" with " " still gives 3125. A side that is
    // filled but unreadable, or outside the accepted range, voids the whole DP. 15 and 45 are
    // themselves accepted, while 45,01 is not.
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto dp = lab::DistanciaPupilar(QString::fromUtf8(c.od), QString::fromUtf8(c.oe));
        EXPECT_EQ(dp, c.dp);
        // The blank is derived from the DP, so it is worked out only when there is one; the
        // refused rows carry no expected blank.
        if (dp) EXPECT_EQ(lab::DiametroBloco(1800, 5200, 5000, *dp), *c.dbloco);
    }
}

// Markup is a plain ratio printed with a percent sign, not multiplied by a hundred: 250 over 100
// shows as "2,50%".
TEST(MarkupProduto, RevenueOverCostCutToTwoDecimalsAndNoneWithoutCost) {
    const struct Case {
        // 2 over 3 is 0,666..., which must show as 0,66 and not 0,67. An absent cost and a cost of
        // zero are different cases: the first divides by one, so 300 stays 300,00, and the second
        // has no markup at all and reads "N/D".
        const char* nome;
        Currency receita;
        std::optional<Currency> custo;
        const char* texto;
    } casos[] = {
            {"plain", Currency::fromInt(250), Currency::fromInt(100), "2,50%"},
            {"cut, not rounded", Currency::fromInt(2), Currency::fromInt(3), "0,66%"},
            {"no cost counts one", Currency::fromInt(300), std::nullopt, "300,00%"},
            {"zero cost", Currency::fromInt(300), Currency::fromInt(0), "N/D"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(lab::TextoMarkup(lab::Markup(c.receita, c.custo)), QString::fromUtf8(c.texto));
    }
}

TEST(TipoEventoOS, FollowsWhereTheChosenStepStandsInTheOrdersWorkflow) {
    // Seven steps 1..7, the OS at step 4.
    QList<lab::PassoOS> passos;
    // Keys are the position times ten. The three flags fall on steps 3, 4 and 5, around the
    // order's own step, so steps 2 and 6 carry no flag and their direction has to come from where
    // they stand in the sequence.
    for (int i = 1; i <= 7; ++i)
        passos << lab::PassoOS{i * 10, u"PASSO %1"_s.arg(i), i == 3, i == 4, i == 5, 0, i};
    const struct Case {
        // tipo is the event expected from choosing destino; 0 means that no event type applies.
        const char* nome;
        qint64 destino;
        bool existente;
        int tipo;
    } casos[] = {
            {"first step", 10, true, lab::EventoAbertura},
            {"last step", 70, true, lab::EventoFinalizacao},
            {"next step", 50, true, lab::EventoAvanco},
            {"previous step", 30, true, lab::EventoRetorno},
            {"same step", 40, true, lab::EventoAlteracao},
            {"two ahead", 60, true, lab::EventoAvanco},
            {"two back", 20, true, lab::EventoRetorno},
            {"same step of an order not saved yet", 40, false, 0},
            {"a step not offered", 99, true, 0},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // 10 and 70 are the keys of the first and last steps. They take precedence over the
        // direction: 10 also lies behind step 40 and 70 also lies ahead of it, yet they give the
        // opening and the finishing event, not a return and an advance.
        EXPECT_EQ(lab::TipoEvento(passos, c.destino, 10, 70, c.existente), c.tipo);
    }
}

// ------------------------------------------------------------ with a database

QByteArray png(Qt::GlobalColor cor) {
    // A small solid picture is enough, since the tests check that an image is there and not what
    // it shows.
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(cor);
    QByteArray bytes;
    // The buffer writes into bytes, so the encoded PNG can be bound as a blob without a file on
    // disk.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A store on a four-step workflow (the third is the store's check), a sale
// of that store with a frame, a lens and an accessory, a doctor and a lens
// picture; the user works at another store with a workflow of its own.
class SolicitacaoTest : public LaboratorioTest {
protected:
    // The order of the steps matters: the stores come before their workflows, and the sale comes
    // before its items, because linha() reads both loja and idVenda.
    void SetUp() override {
        LaboratorioTest::SetUp();
        loja = novaLoja(51, u"LOJA LENTES"_s);
        lojaUsuario = novaLoja(52, u"LOJA DO USUARIO"_s);
        // The user is placed in a different store from the sale, so that a test can tell a value
        // taken from the order's store from one taken from the user's.
        Local->idLoja = lojaUsuario;
        const int lab = novoCentro(u"LABORATÓRIO"_s);
        const int lj = novoCentro(u"LOJA"_s);
        const int receber = novaAtividade(u"RECEBER"_s);
        const int surfacar = novaAtividade(u"SURFAÇAR"_s);
        const int wf = novoWorkflow(u"LENTES"_s);
        // etapa keeps the key of the step within this workflow, not the key of the activity. The
        // same activity can be a step of another workflow under another key, as SURFAÇAR is below.
        etapa["receber"] = novaEtapa(wf, 1, atividadeDoCentro(lab, receber));
        etapa["surfacar"] = novaEtapa(wf, 2, atividadeDoCentro(lab, surfacar));
        // This step uses the activity constant of the store's check, and reaching it is what makes
        // a notice go out; the two laboratory steps before it send none.
        etapa["conferir"] = novaEtapa(wf, 3, atividadeDoCentro(lj, lab::AtividadeConferenciaLoja));
        etapa["retirada"] =
                novaEtapa(wf, 4, atividadeDoCentro(lj, lab::AtividadeAguardandoRetirada));
        proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, wf}, {u"@idLoja"_s, loja}});
        // The user's store: a workflow whose first step is the sale store's second.
        const int outro = novoWorkflow(u"OUTRO"_s);
        novaEtapa(outro, 1, atividadeDoCentro(lab, surfacar));
        proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, outro}, {u"@idLoja"_s, lojaUsuario}});

        const int cliente =
                scalar(u"INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES ('ANA CLIENTE', 1) RETURNING idPessoa"_s)
                        .toInt();
        idVenda =
                scalar(u"INSERT INTO tbgVenda (cdVenda, idPessoa, idLoja) VALUES (900, :p, :l) RETURNING idVenda"_s,
                       {{u"p"_s, cliente}, {u"l"_s, loja}})
                        .toInt();
        // The values kept here are keys of sale items, not of products. Cost and price feed the
        // markup shown on the products tab: 300 over 100 for the frame, and no markup for the
        // lens, whose cost is 0.
        armacao = linha(u"111"_s, u"ARMAÇÃO METAL"_s, 1, 100, 300);
        lente = linha(u"222"_s, u"LENTE MULTIFOCAL"_s, 2, 0, 800);
        // The group has flSolicitaOS off, which keeps its products out of the order: the sale has
        // three items, but the frame list and the products tab must not show the case.
        const int grupoAcessorio =
                scalar(u"INSERT INTO tbgGrupo (nmGrupo, flSolicitaOS) VALUES ('ACESSÓRIOS', 0) RETURNING idGrupo"_s)
                        .toInt();
        linha(u"333"_s, u"ESTOJO"_s, grupoAcessorio, 5, 20);

        const int pm =
                scalar(u"INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES ('MARIA OFTALMO', 1) RETURNING idPessoa"_s)
                        .toInt();
        // flMasculino is 0, and the form shows this doctor's name with "Dra." in front.
        exec(u"INSERT INTO tbgPessoaFisica (idPessoa, flMasculino) VALUES (:p, 0)"_s,
             {{u"p"_s, pm}});
        idMedico =
                scalar(u"INSERT INTO tbgMedico (idPessoa, cdCRM) VALUES (:p, '4321') RETURNING idMedico"_s,
                       {{u"p"_s, pm}})
                        .toInt();
        idImagem =
                scalar(u"INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('MULTIFOCAL', :i) RETURNING idImagem"_s,
                       {{u"i"_s, png(Qt::blue)}})
                        .toInt();
        // The clock and the server date held in Local are set to the same moment, so the expected
        // dates can be written out: a delivery forecast of 30 May is twenty days after this one,
        // and an exam of April 2025 is over a year old.
        setClock(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
        Local->dtServidor = QDateTime(QDate(2026, 5, 10), QTime(10, 0));
    }
    // Adds one product to the sale in three linked rows: the product, its stock of 10 in the
    // sale's store, and the sale item that points to that stock row. Returns the key of the sale
    // item. It needs loja and idVenda to be set already.
    int linha(const QString& codigo, const QString& descricao, int grupo, double custo,
              double preco) {
        const int p = scalar(u"INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                             u"vlVenda, vlCusto, idGrupo, idStatus) "
                             "VALUES (:c, :d, :r, :v, :k, :g, 1) RETURNING idProduto"_s,
                             {{u"c"_s, codigo},
                              {u"d"_s, descricao},
                              {u"r"_s, u"REF"_s + codigo},
                              {u"v"_s, preco},
                              {u"k"_s, custo},
                              {u"g"_s, grupo}})
                              .toInt();
        const int pl =
                scalar(u"INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) VALUES (:p, :l, 10) RETURNING idProdutoLoja"_s,
                       {{u"p"_s, p}, {u"l"_s, loja}})
                        .toInt();
        // One unit with no discount, so the item's revenue equals its price.
        return scalar(u"INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, "
                      u"vlDesconto) "
                      "VALUES (:v, :p, 1, :u, 0) RETURNING idVendaProduto"_s,
                      {{u"v"_s, idVenda}, {u"p"_s, pl}, {u"u"_s, preco}})
                .toInt();
    }
    // A complete order that the save accepts, with idOS left unset so that it counts as new. The
    // prescription and the measures are left out on purpose of the defaults: the first test below
    // reads how they are stored. move() starts from it too.
    lab::SolicitacaoLentes nova() const {
        lab::SolicitacaoLentes s;
        s.idVenda = idVenda;
        s.idLojaOS = loja;
        s.idMedico = idMedico;
        s.idArmacao = armacao;
        s.idLente = lente;
        s.idImagemLente = idImagem;
        s.nmPaciente = u"PEDRO PACIENTE"_s;
        s.dtConsulta = QDate(2026, 5, 10);
        s.dtPrevisao = QDate(2026, 5, 30);
        return s;
    }
    // A new OS saved at the first step; its key.
    qint64 gravaNova() {
        // The steps come from the workflow of the order's store, while the user's store is passed
        // apart, for the event. origem is left unset because a new order comes from nowhere, and
        // its opening event has no origin step.
        lab::PassoGravacao p;
        p.passos = lab::PassoInicial(conn(), loja);
        p.destino = etapa["receber"];
        return lab::GravaSolicitacao(conn(), nova(), p, lojaUsuario, Local->idUsuario);
    }
    // Moves the OS from where it stands to `destino`.
    void move(qint64 os, const char* destino, qint64 requerente = 1) {
        // Setting idOS on the same data turns it into a save of an existing order. requerente is
        // the user to be told when the order reaches the store's check; 0 stands for an unknown
        // one.
        lab::SolicitacaoLentes s = nova();
        s.idOS = os;
        s.idUsuarioSolicita = requerente;
        lab::PassoGravacao p;
        // The steps are read again on each call, because the current one changes with each move;
        // the one flagged as current becomes the origin.
        p.passos = lab::PassosDaOS(conn(), os);
        for (const auto& e : p.passos)
            if (e.flAtual) p.origem = e.idWorkflowAtividade;
        // destino must be one of the names filled in by SetUp: indexing the map with another name
        // would add it with step 0.
        p.destino = etapa[destino];
        lab::GravaSolicitacao(conn(), s, p, lojaUsuario, Local->idUsuario);
    }
    // The column name is joined into the text because SQL cannot bind an identifier as a
    // parameter; the key of the order is bound.
    QVariant daOS(qint64 os, const QString& coluna) {
        return scalar(u"SELECT "_s + coluna + u" FROM labOS WHERE idOS = :os"_s, {{u"os"_s, os}});
    }
    int eventos(qint64 os) {
        return scalar(u"SELECT COUNT(*) FROM labEventoOS WHERE idOS = :os"_s, {{u"os"_s, os}})
                .toInt();
    }
    // Counts over the whole table, not by order, so it suits tests that work with a single order.
    int notificacoes() {
        return scalar(u"SELECT COUNT(*) FROM proNotificacao WHERE idTipoNotificacao = 4"_s).toInt();
    }

    int loja = 0, lojaUsuario = 0, idVenda = 0, armacao = 0, lente = 0, idMedico = 0, idImagem = 0;
    // Short step name to the step's key in the workflow of the sale's store.
    std::map<std::string, int> etapa;
};

TEST_F(SolicitacaoTest, ANewOrderStartsAtItsStoresFirstStepWithAnOpeningEvent) {
    const qint64 os = gravaNova();
    EXPECT_EQ(daOS(os, u"idLoja"_s).toInt(), loja);
    EXPECT_EQ(daOS(os, u"idWorkflowAtividade"_s).toInt(), etapa["receber"]);
    // Unset fields are stored in two ways: an untyped blank diameter becomes zero, while an
    // untyped addition stays null.
    EXPECT_EQ(daOS(os, u"dbloco"_s).toString(), u"0,00"_s);
    EXPECT_TRUE(daOS(os, u"Adicao"_s).isNull());
    const QVariant tipo =
            scalar(u"SELECT idTipoEventoOS FROM labEventoOS WHERE idOS = :os"_s, {{u"os"_s, os}});
    EXPECT_EQ(tipo.toInt(), lab::EventoAbertura);
    // The opening event has a destination but no origin; the history tab shows that gap as "N/C".
    EXPECT_TRUE(scalar(u"SELECT idWorkFlowAtividadeO FROM labEventoOS WHERE idOS = :os"_s,
                       {{u"os"_s, os}})
                        .isNull());
    // The event records the store where the user works, although the order itself belongs to the
    // sale's store.
    EXPECT_EQ(scalar(u"SELECT idLoja FROM labEventoOS WHERE idOS = :os"_s, {{u"os"_s, os}}).toInt(),
              lojaUsuario);
}

TEST_F(SolicitacaoTest, TheEventTypeComesFromTheOrdersStoreNotTheUsers) {
    // In the user's store's workflow, "surfaçar" is the first step (type 1);
    // in the order's it is the next one.
    const qint64 os = gravaNova();
    // The move goes from step 1 to step 2 of the order's workflow. Judged by the user's workflow
    // it would be an opening, so the type read below tells which of the two was used.
    move(os, "surfacar");
    EXPECT_EQ(
            scalar(u"SELECT idTipoEventoOS FROM labEventoOS WHERE idOS = :os ORDER BY idEventoOS DESC LIMIT 1"_s,
                   {{u"os"_s, os}})
                    .toInt(),
            lab::EventoAvanco);
}

TEST_F(SolicitacaoTest, ARefusedEventLeavesNothingOfTheSave) {
    // Without the event types, the event procedure answers 0.
    exec(u"DELETE FROM labTipoEventoOS WHERE idTipoEventoOS IN (1, 3)"_s);
    // The refusal comes after the order's row has been prepared in the same save, so an empty
    // labOS shows that the whole unit was rolled back and not just the event.
    EXPECT_THROW(gravaNova(), db::Recusa);
    EXPECT_EQ(contaLinhas(u"labOS"_s), 0);

    // Only the opening type is put back. A new order can be saved again, while the advance still
    // lacks its type, which makes the next move fail on an order that already exists.
    exec(u"INSERT INTO labTipoEventoOS (idTipoEventoOS, nmEvento) VALUES (1, 'ABERTURA')"_s);
    const qint64 os = gravaNova();
    EXPECT_THROW(move(os, "surfacar"), db::Recusa);
    EXPECT_EQ(daOS(os, u"idWorkflowAtividade"_s).toInt(), etapa["receber"]);
    // The one event left is the opening; the refused move adds none and leaves the step as it was.
    EXPECT_EQ(eventos(os), 1);
}

TEST_F(SolicitacaoTest, TheRequesterHearsOnceWhenTheOrderReachesTheStoresCheck) {
    const qint64 os = gravaNova();
    const struct Case {
        // The rows form one journey of the same order, so their sequence matters: each move starts
        // from the step where the row before left it.
        const char* destino;
        int notificacoes; // in all, after the move
    } passos[] = {
            {"surfacar", 0},
            {"conferir", 1},
            {"conferir", 1}, // saved again while it stays there
            {"retirada", 1},
    };
    // The notice depends on arriving at the check, not on being there. The second "conferir" saves
    // the order on the same step and the count stays at 1, as it does when the order moves on to
    // "retirada".
    for (const auto& c : passos) {
        SCOPED_TRACE(c.destino);
        move(os, c.destino);
        EXPECT_EQ(notificacoes(), c.notificacoes);
    }
    // User 1 is the default requester of move(), so the notice goes to whoever asked for the order
    // and not to the user who moved it.
    EXPECT_EQ(scalar(u"SELECT idUsuarioNotifica FROM proNotificacao"_s).toInt(), 1);
}

TEST_F(SolicitacaoTest, ANoticeThatCannotBeWrittenUndoesTheMove) {
    const qint64 os = gravaNova();
    // The order is first brought to the step just before the check, so that the next move is one
    // that must send a notice.
    move(os, "surfacar");
    // No requester known: the notice is refused.
    EXPECT_THROW(move(os, "conferir", 0), db::Recusa);
    EXPECT_EQ(daOS(os, u"idWorkflowAtividade"_s).toInt(), etapa["surfacar"]);
    // The opening and the move to "surfacar"; the event of the undone move is gone along with its
    // step.
    EXPECT_EQ(eventos(os), 2);
}

// ------------------------------------------------------------ the form

class FormSolicitacaoTest : public SolicitacaoTest {
protected:
    template <typename T>
    static T* filho(QWidget* w, const char* nome) {
        // Finds the child by object name and type, at any depth. It returns null when there is
        // none, so the name must match the one set in the form.
        return w->findChild<T*>(QLatin1String(nome));
    }
    // A new order of the sale, shown, with the doctor, the lenses and the picture chosen.
    std::unique_ptr<TfrmSolicitacaoLentes> preenchida() {
        auto f = std::make_unique<TfrmSolicitacaoLentes>();
        f->IniciaInclusao(
                {idVenda, u"900"_s, u"ANA CLIENTE"_s, u"ANA CLIENTE"_s, Local->dtServidor, loja});
        f->show();
        // The key and the text are both set by hand, as the doctor search does not run here. The
        // text matters too: the form's check for a missing doctor reacts to the field being empty.
        f->idMedico = idMedico;
        f->bedtMedico->setText(u"Dra. MARIA OFTALMO - 4321"_s);
        // Index 0 is the placeholder, so 1 is the sale's lens.
        f->cmbLente->setCurrentIndex(1);
        // The handler must be registered before the click below, which opens the chooser and waits
        // for its answer. It picks the first picture and hands the chooser's own result back to
        // the form.
        dialogs->onModal(u"frmEscolherImagemLente"_s, [](QDialog& d) {
            auto& e = static_cast<TfrmEscolherImagemLente&>(d);
            d.show();
            e.lsvImagens->setCurrentRow(0);
            e.Seleciona();
            return e.result();
        });
        f->imgLenteClick();
        return f;
    }
};

// A new order says what its sale's store still lacks before anything is
// typed: without a workflow nothing could be sent, and the workflow's set-up
// (several registrations) opens beside the sale; without a lens-type picture
// one is registered over the sale and the order goes on.
TEST_F(FormSolicitacaoTest, ANewOrderSaysWhatItsStoreStillLacksBeforeAnythingIsTyped) {
    // Forms are opened through the registry by class name, so the ones this test expects to see
    // have to be registered first.
    FormRegistry::instance().add<TfrmCadWorkFlow>(u"TfrmCadWorkFlow"_s);
    FormRegistry::instance().add<TfrmCadImagemTipoLente>(u"TfrmCadImagemTipoLente"_s);
    logaCom({100000000, 100000103, 100000238});
    // This store is never given a workflow, which is the first thing an order can lack.
    const int semWorkflow = novaLoja(53, u"LOJA NOVA"_s);
    const QString semFluxo = u"A loja LOJA NOVA não tem workflow de laboratório"_s;
    const QString semImagem = u"Nenhuma imagem de tipo de lente está cadastrada"_s;
    const struct Case {
        // inicia is what IniciaInclusao must return. It is true when nothing is lacking or when
        // the picture was registered on the spot; opening the workflow's set-up still stops the
        // order, since that window stays open beside the sale.
        const char* nome;
        int loja;
        bool imagem;      // a picture is registered
        QString mensagem; // the message shown, none when nothing lacks
        QString caminho;  // where it says the registration is
        int resposta;     // to "Deseja abrir esse cadastro agora?"
        bool registraImagem;
        QString janela; // the registration opened beside the sale
        bool inicia;
    } casos[] = {
            {"no workflow, set-up declined",
             semWorkflow,
             true,
             semFluxo,
             u"Cadastro > Laboratório > Definir Workflow"_s,
             mrNo,
             false,
             {},
             false},
            {"no workflow, set-up opened", semWorkflow, true, semFluxo,
             u"Cadastro > Laboratório > Definir Workflow"_s, mrYes, false, u"frmCadWorkFlow"_s,
             false},
            {"no picture, declined",
             loja,
             false,
             semImagem,
             u"Cadastro > Laboratório > Imagem Tipo Lente"_s,
             mrNo,
             false,
             {},
             false},
            {"no picture, one registered over the sale",
             loja,
             false,
             semImagem,
             u"Cadastro > Laboratório > Imagem Tipo Lente"_s,
             mrYes,
             true,
             {},
             true},
            {"nothing lacks", loja, true, {}, {}, 0, false, {}, true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // Pictures are cleared and put back for each row, so that one registered by an earlier row
        // does not hide the lack in a later one.
        exec(u"DELETE FROM tbgImagem"_s);
        if (c.imagem)
            exec(u"INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('VISÃO SIMPLES', :i)"_s,
                 {{u"i"_s, png(Qt::red)}});
        // The message list grows across rows; clearing it makes messages[0] belong to this one.
        dialogs->messages.clear();
        // Answers are queued before the form asks. The row where nothing lacks queues none, so it
        // expects no question.
        if (!c.mensagem.isEmpty())
            dialogs->answer(c.resposta, u"Deseja abrir esse cadastro agora?"_s);
        if (c.registraImagem)
            dialogs->onModal(u"frmCadImagemTipoLente"_s, [this](QDialog&) {
                exec(u"INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('BIFOCAL', :i)"_s,
                     {{u"i"_s, png(Qt::green)}});
                // The registration closes with mrCancel and the order still goes on: what counts
                // is that a picture now exists, not how the dialog was closed.
                return int(mrCancel);
            });
        TfrmSolicitacaoLentes f;
        EXPECT_EQ(f.IniciaInclusao(
                          {idVenda, u"900"_s, u"ANA"_s, u"ANA"_s, Local->dtServidor, c.loja}),
                  c.inicia);
        // One message at most, even for a store that lacks something; the check on the size also
        // guards the access to messages[0] below.
        ASSERT_EQ(dialogs->messages.size(), c.mensagem.isEmpty() ? 0u : 1u);
        if (!c.mensagem.isEmpty()) {
            EXPECT_TRUE(dialogs->messages[0].text.contains(c.mensagem))
                    << dialogs->messages[0].text.toStdString();
            EXPECT_TRUE(dialogs->messages[0].text.contains(u"O cadastro fica em "_s + c.caminho +
                                                           u"."_s));
        }
        // The workflow's set-up is not modal, so no handler catches it and it has to be looked for
        // among the open windows.
        QWidget* aberta = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"frmCadWorkFlow"_s) aberta = w;
        EXPECT_EQ(aberta != nullptr, !c.janela.isEmpty());
        // Closed before the next row, whose search would otherwise find this window still visible.
        if (aberta) aberta->close();
        dialogs->verifyConsumed();
    }
    // Without the right to open it, the message says who can.
    logaCom({});
    // With no rights there is no question to answer yes or no to, just a hint confirmed with OK.
    // The picture of the last row is still there, so the workflow is the one thing lacking.
    dialogs->answer(mrOk, u"Peça esse cadastro a quem tem acesso a ele."_s);
    TfrmSolicitacaoLentes f;
    EXPECT_FALSE(f.IniciaInclusao(
            {idVenda, u"900"_s, u"ANA"_s, u"ANA"_s, Local->dtServidor, semWorkflow}));
}

TEST_F(FormSolicitacaoTest, ThePictureChooserSaysHowToPickAndRegistersOneOverTheOrder) {
    FormRegistry::instance().add<TfrmCadImagemTipoLente>(u"TfrmCadImagemTipoLente"_s);
    logaCom({100000000, 100000238});
    // The chooser starts from an empty list, the state in which it explains where pictures are
    // registered and keeps its select button off.
    exec(u"DELETE FROM tbgImagem"_s);
    TfrmEscolherImagemLente e;
    e.show();
    EXPECT_EQ(e.lsvImagens->count(), 0);
    EXPECT_TRUE(e.lblAviso->text().contains(u"Nenhuma imagem de tipo de lente está cadastrada."_s));
    EXPECT_TRUE(e.lblAviso->text().contains(u"Cadastro > Laboratório > Imagem Tipo Lente"_s));
    EXPECT_FALSE(e.btnSelecionar->isEnabled());
    ASSERT_TRUE(e.btnCadastrar->isEnabled());
    dialogs->onModal(u"frmCadImagemTipoLente"_s, [this](QDialog&) {
        exec(u"INSERT INTO tbgImagem (dsImagem, Imagem) VALUES ('BIFOCAL', :i)"_s,
             {{u"i"_s, png(Qt::green)}});
        // As in the new order, the dialog's result does not matter: the chooser reads the pictures
        // again after it closes, so the list goes from 0 to 1 and the notice changes to the
        // double-click hint.
        return int(mrCancel);
    });
    QTest::mouseClick(e.btnCadastrar, Qt::LeftButton);
    ASSERT_EQ(e.lsvImagens->count(), 1);
    EXPECT_TRUE(e.lblAviso->text().startsWith(u"Duplo clique"_s));
    EXPECT_TRUE(e.btnSelecionar->isEnabled());
    // Selecting takes the current row, so one is made current before the click.
    e.lsvImagens->setCurrentRow(0);
    QTest::mouseClick(e.btnSelecionar, Qt::LeftButton);
    EXPECT_EQ(e.result(), mrOk);
    EXPECT_GT(e.idImagem(), 0);

    // Without the right to register pictures, the button stays off.
    logaCom({});
    TfrmEscolherImagemLente g;
    g.show();
    // A picture exists by now, so the button is off for the missing right and not for the state of
    // the list.
    EXPECT_FALSE(g.btnCadastrar->isEnabled());
}

TEST_F(FormSolicitacaoTest, EachModeEnablesWhatItMayChange) {
    const qint64 os = gravaNova();
    const struct Case {
        const char* nome;
        TOpe ope;
        // dados covers four panels that go on and off together; passo stands apart because a new
        // order has no choice of step, even though its data can be typed.
        bool dados; // request data, prescription, measures, footer
        bool passo; // the step combo
    } casos[] = {
            {"insert", TOpe::Inserindo, true, false},
            {"update", TOpe::Atualizando, true, true},
            {"view", TOpe::Visualizando, false, false},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmSolicitacaoLentes f;
        // The mode is set before the data: a new order is then filled from the sale by
        // IniciaInclusao, while the other two modes get the key of the saved order before the form
        // is shown.
        f.Ope = c.ope;
        if (c.ope == TOpe::Inserindo)
            f.IniciaInclusao({idVenda, u"900"_s, u"ANA"_s, u"ANA"_s, Local->dtServidor, loja});
        else
            f.ChaveID = static_cast<int>(os);
        f.show();
        for (const char* painel : {"pnlDadosSolicitacao", "pnlReceita", "pnlMedidas", "pnlRodape"})
            EXPECT_EQ(filho<QWidget>(&f, painel)->isEnabled(), c.dados) << painel;
        EXPECT_EQ(f.cmbAtividadeCentro->isEnabled(), c.passo);
        // The step is shown in all three modes, even where it cannot be changed: a new order shows
        // the first step of its store, which is also where the saved one stands.
        EXPECT_EQ(f.cmbAtividadeCentro->currentData().toInt(), etapa["receber"]);
        EXPECT_EQ(f.cmbLente->itemText(1), u"222 - LENTE MULTIFOCAL | REF222"_s);
        EXPECT_EQ(f.cmbArmacao->count(), 2); // the placeholder and the frame; no accessory
        if (c.ope == TOpe::Inserindo) {
            EXPECT_EQ(f.dtPrevisao->date(), QDate(2026, 5, 30));
            // A new order leaves the frame unchosen although the sale has just one; a saved order
            // brings back its own.
            EXPECT_EQ(f.cmbArmacao->currentIndex(), 0);
        } else {
            EXPECT_EQ(f.cmbArmacao->currentData().toInt(), armacao);
            EXPECT_EQ(f.bedtMedico->text(), u"Dra. MARIA OFTALMO - 4321"_s);
        }
        // Closing asks for confirmation in the modes that can change data. Viewing asks nothing,
        // so an answer is not queued for it.
        if (c.ope != TOpe::Visualizando) dialogs->answer(mrYes, u"perderá todas as alterações"_s);
        f.close();
    }
}

TEST_F(FormSolicitacaoTest, TypedDnpWithAPointGivesTheRightDpAndAGarbledOneIsRefused) {
    auto f = preenchida();
    // The frame's measures are set first, the same 18, 52 and 50 as in the test of the figures, so
    // 31.5 + 32 = 63.5 must leave a blank of 122 - 63.5 = 58.5.
    f->edtPonte->setValor(18);
    f->edtAM->setValor(52);
    f->edtAH->setValor(50);
    f->edtodlDP->setText(u"31.5"_s);
    f->edtoelDP->setText(u"32"_s);
    EXPECT_DOUBLE_EQ(f->edtDP->Valor(), 63.5);
    EXPECT_DOUBLE_EQ(f->edtDbloco->Valor(), 58.5);

    // No figure is made up from a text that is not a number, nor from a
    // number no face has.
    for (const QString& errado : {u"32mm"_s, u"30185238"_s}) {
        SCOPED_TRACE(errado.toStdString());
        // The other side keeps its valid 31.5, and still both figures drop to zero: half a DP is
        // not shown as if it were whole.
        f->edtoelDP->setText(errado);
        EXPECT_DOUBLE_EQ(f->edtDP->Valor(), 0);
        EXPECT_DOUBLE_EQ(f->edtDbloco->Valor(), 0);
        dialogs->answer(mrOk, u"D. N. P inválida"_s);
        QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
        EXPECT_EQ(contaLinhas(u"labOS"_s), 0);
        // A refused save leaves the form open, so the next text is tried on the same order.
        EXPECT_TRUE(f->isVisible());
        dialogs->verifyConsumed();
    }
    dialogs->answer(mrYes);
    f->close();
}

TEST_F(FormSolicitacaoTest, ChecksStopTheSaveInOrderAndAnOldExamOnlyWarns) {
    auto f = preenchida();
    // More than a year before the test's date of 10 May 2026, so the warning about the old exam
    // comes up at each attempt below and takes the first answer.
    f->dedtConsulta->setDate(QDate(2025, 4, 1));
    // Kept so that the second row can put back what the first one clears.
    const QString medico = f->bedtMedico->text();
    const struct Case {
        const char* nome;
        // Each step mends what the one before broke and breaks the next field, so the rows must
        // run in this order to show the order of the checks.
        std::function<void()> prepara;
        const char* mensagem;
    } casos[] = {
            {"no doctor", [&] { f->bedtMedico->clear(); }, "Informe o médico!"},
            {"no patient",
             [&] {
                 // Putting the text back is enough to pass the doctor's check; the key set by
                 // preenchida() was not touched.
                 f->bedtMedico->setText(medico);
                 f->edtPaciente->clear();
             },
             "Informe o paciente!"},
            {"no product",
             [&] {
                 f->edtPaciente->setText(u"PEDRO"_s);
                 // The frame was not chosen either, so with the lens back at the placeholder the
                 // order has no product at all.
                 f->cmbLente->setCurrentIndex(0);
             },
             "Informe o produto da solicitação!"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        dialogs->messages.clear();
        dialogs->answer(mrOk, u"Exame feito a mais de um ano!"_s);
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
        // Exactly the warning and the refusal: the warning does not stop the checks, and the
        // refusal stops the save before the confirmation is asked.
        ASSERT_EQ(dialogs->texts().size(), 2);
        EXPECT_EQ(dialogs->texts()[1], QString::fromUtf8(c.mensagem));
    }
    // Only the frame is enough; declining the confirmation writes nothing and keeps the form.
    f->cmbArmacao->setCurrentIndex(1);
    dialogs->answer(mrOk, u"Exame feito a mais de um ano!"_s);
    dialogs->answer(mrNo, u"Confirmar envio da solicitação ?"_s);
    QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"labOS"_s), 0);
    EXPECT_TRUE(f->isVisible());
    EXPECT_NE(f->result(), mrOk);
    // The second attempt warns again, since accepting the warning once is not remembered.
    dialogs->answer(mrOk, u"Exame feito a mais de um ano!"_s);
    dialogs->answer(mrYes, u"Confirmar envio da solicitação ?"_s);
    QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(contaLinhas(u"labOS"_s), 1);
    // After the save ChaveID holds the key of the new order. The lens that was not chosen is
    // stored as null and not as 0.
    EXPECT_EQ(daOS(f->ChaveID, u"idArmacao"_s).toInt(), armacao);
    EXPECT_TRUE(daOS(f->ChaveID, u"idLente"_s).isNull());
}

TEST_F(FormSolicitacaoTest, AFailedSaveKeepsTheFormOpenWithWhatWasTyped) {
    // Without the opening type the event is refused, so the failure comes from the database after
    // the form's own checks have passed.
    exec(u"DELETE FROM labTipoEventoOS WHERE idTipoEventoOS = 1"_s);
    auto f = preenchida();
    f->edtEvento->setText(u"Pedido urgente"_s);
    // Two dialogs in a row: the save is confirmed first, and the failure is reported after it.
    dialogs->answer(mrYes, u"Confirmar envio da solicitação ?"_s);
    dialogs->answer(mrOk, u"nada foi salvo"_s);
    QTest::mouseClick(f->btnConfirma, Qt::LeftButton);
    EXPECT_TRUE(f->isVisible());
    EXPECT_NE(f->result(), mrOk);
    // The form must remain in insert mode: no order exists, so another attempt has to insert one
    // and not update it.
    EXPECT_EQ(f->Ope, TOpe::Inserindo);
    EXPECT_EQ(f->edtEvento->text(), u"Pedido urgente"_s);
    EXPECT_EQ(contaLinhas(u"labOS"_s), 0);
    dialogs->answer(mrYes, u"perderá todas as alterações"_s);
    f->close();
}

TEST_F(FormSolicitacaoTest, TabsShowByLaboratoryOperation) {
    const qint64 os = gravaNova();
    const struct Case {
        // The operation codes the user holds, and which of the three tabs they bring up. With none
        // of them, all three stay hidden.
        QStringList operacoes;
        bool produtos, pagamento, historico;
    } casos[] = {
            {{}, false, false, false},
            {{u"1"_s, u"2"_s}, true, false, true},
            {{u"8"_s}, false, true, false},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.operacoes.join(u',').toStdString());
        // Local is shared by the whole program, so the codes of the previous row are removed
        // first. They are set before the form is created and shown.
        Local->OperacoesLaboratorio.Clear();
        for (const QString& o : c.operacoes) Local->OperacoesLaboratorio.Add(o);
        TfrmSolicitacaoLentes f;
        f.Ope = TOpe::Visualizando;
        f.ChaveID = static_cast<int>(os);
        f.show();
        // The tab is looked up by its page and not by a fixed index, so the order of the tabs can
        // change without touching this test.
        EXPECT_EQ(f.pgcSolicitacao->isTabVisible(f.pgcSolicitacao->indexOf(f.Abas->tbsProdutos)),
                  c.produtos);
        EXPECT_EQ(f.pgcSolicitacao->isTabVisible(f.pgcSolicitacao->indexOf(f.Abas->tbsPagamento)),
                  c.pagamento);
        EXPECT_EQ(f.pgcSolicitacao->isTabVisible(f.pgcSolicitacao->indexOf(f.Abas->tbsHistorico)),
                  c.historico);
    }
}

// The sale's list of lens orders opens its order in the lens-order form, as
// the laboratory's lists do for viewing: loaded, nothing to type.
TEST_F(FormSolicitacaoTest, TheSalesListOpensItsOrderForViewing) {
    const qint64 os = gravaNova();
    // The list opens the order through the registry, by class name, and not by building the form
    // itself.
    FormRegistry::instance().add<TfrmSolicitacaoLentes>(u"TfrmSolicitacaoLentes"_s);
    TSolicitacoesLentesVenda aba;
    aba.Venda = VendaAtual{idVenda, u"900"_s, u"ANA CLIENTE"_s, u"ANA CLIENTE"_s, loja};
    aba.show();
    aba.MontaSolicitacoes();
    ASSERT_EQ(aba.lsvSolicitacoes->topLevelItemCount(), 1);
    // The checks on the form live inside the handler, which would be skipped without notice if
    // nothing opened; this flag makes that case fail.
    bool aberta = false;
    dialogs->onModal(u"frmSolicitacaoLentes"_s, [&](QDialog& d) {
        auto& f = static_cast<TfrmSolicitacaoLentes&>(d);
        d.show();
        aberta = true;
        EXPECT_EQ(f.Ope, TOpe::Visualizando);
        EXPECT_EQ(f.ChaveID, static_cast<int>(os));
        // The form shows the order's code, cdOS, which is a different column from the key held in
        // ChaveID.
        EXPECT_EQ(f.edtNnOS->text(), daOS(os, u"cdOS"_s).toString());
        EXPECT_EQ(f.edtPaciente->text(), u"PEDRO PACIENTE"_s);
        EXPECT_FALSE(filho<QWidget>(&f, "pnlDadosSolicitacao")->isEnabled());
        return static_cast<int>(mrCancel);
    });
    // Enter acts on the current item, so the order's line is made current first.
    aba.lsvSolicitacoes->setCurrentItem(aba.lsvSolicitacoes->topLevelItem(0));
    QTest::keyClick(aba.lsvSolicitacoes, Qt::Key_Return);
    EXPECT_TRUE(aberta);
    dialogs->verifyConsumed();
    EXPECT_EQ(eventos(os), 1) << "viewing writes nothing";
}

TEST_F(FormSolicitacaoTest, FromTheSaleTheOrderIsSavedMovedShownInTheHistoryAndPrinted) {
    FormRegistry::instance().add<TfrmSolicitacaoLentes>(u"TfrmSolicitacaoLentes"_s);
    TSolicitacoesLentesVenda aba;
    aba.Venda = VendaAtual{idVenda, u"900"_s, u"ANA CLIENTE"_s, u"ANA CLIENTE"_s, loja};
    aba.show();
    aba.MontaSolicitacoes();
    ASSERT_TRUE(aba.btnAdicionar->isEnabled());
    // The button opens the form as a modal window, so the whole filling and saving happens inside
    // this handler while the click below is still waiting.
    dialogs->onModal(u"frmSolicitacaoLentes"_s, [this](QDialog& d) {
        auto& f = static_cast<TfrmSolicitacaoLentes&>(d);
        d.show();
        f.idMedico = idMedico;
        f.bedtMedico->setText(u"Dra. MARIA OFTALMO - 4321"_s);
        f.cmbArmacao->setCurrentIndex(1);
        f.cmbLente->setCurrentIndex(1);
        // The picture is set by its key here, without going through the chooser as preenchida()
        // does.
        f.idImagemLente = idImagem;
        f.edtodlDP->setText(u"31,5"_s);
        f.edtoelDP->setText(u"32"_s);
        // Queued from inside the handler, just before the click that asks the question.
        dialogs->answer(mrYes, u"Confirmar envio da solicitação ?"_s);
        QTest::mouseClick(f.btnConfirma, Qt::LeftButton);
        // The form's own result goes back to the sale's tab, whose list then shows the new order.
        return f.result();
    });
    QTest::mouseClick(aba.btnAdicionar, Qt::LeftButton);
    ASSERT_EQ(aba.lsvSolicitacoes->topLevelItemCount(), 1);
    // The list keeps the order's key as user data of the first column, apart from the text shown.
    const int os = aba.lsvSolicitacoes->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(daOS(os, u"DP"_s).toString(), u"63,50"_s);

    // The laboratory moves it one step.
    Local->OperacoesLaboratorio.Clear();
    for (const char* o : {"1", "2", "8"}) Local->OperacoesLaboratorio.Add(QString::fromLatin1(o));
    {
        TfrmSolicitacaoLentes f;
        f.Ope = TOpe::Atualizando;
        f.ChaveID = os;
        f.show();
        // The list marks where the order stands: its current step is bold, and the next one is
        // green.
        EXPECT_TRUE(f.cmbAtividadeCentro->itemData(0, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(f.cmbAtividadeCentro->itemData(1, Qt::ForegroundRole).value<QColor>(),
                  QColor(0x00, 0x80, 0x00));
        // The step is chosen by its key and not by its position in the list.
        f.cmbAtividadeCentro->setCurrentIndex(f.cmbAtividadeCentro->findData(etapa["surfacar"]));
        f.edtEvento->setText(u"Lentes conferidas"_s);
        dialogs->answer(mrYes, u"Confirmar alterações ?"_s);
        QTest::mouseClick(f.btnConfirma, Qt::LeftButton);
        EXPECT_EQ(f.result(), mrOk);
    }
    EXPECT_EQ(daOS(os, u"idWorkflowAtividade"_s).toInt(), etapa["surfacar"]);

    // A new form reads the order from the database, so what follows checks what was saved and not
    // what the earlier forms still held.
    TfrmSolicitacaoLentes f;
    f.Ope = TOpe::Visualizando;
    f.ChaveID = os;
    f.show();
    f.pgcSolicitacao->setCurrentWidget(f.Abas->tbsHistorico);
    QTreeWidget* h = f.Abas->lsvHistorico;
    // The opening and the advance, oldest first. Column 2 is the origin and column 3 the
    // destination, so the origin of the second line repeats the destination of the first.
    ASSERT_EQ(h->topLevelItemCount(), 2);
    EXPECT_EQ(h->topLevelItem(0)->text(2), u"N/C"_s);
    EXPECT_EQ(h->topLevelItem(0)->text(3), u"LABORATÓRIO - RECEBER"_s);
    EXPECT_EQ(h->topLevelItem(1)->text(1), u"AVANÇO DE ATIVIDADE"_s);
    EXPECT_EQ(h->topLevelItem(1)->text(2), u"LABORATÓRIO - RECEBER"_s);
    EXPECT_EQ(h->topLevelItem(1)->text(5), u"Lentes conferidas"_s);
    f.pgcSolicitacao->setCurrentWidget(f.Abas->tbsProdutos);
    // The sale has three items, but the accessory's group does not ask for lens orders, so the
    // frame and the lens remain.
    ASSERT_EQ(f.Abas->lsvProdutos->topLevelItemCount(), 2);
    // 300 over a cost of 100.
    EXPECT_EQ(f.Abas->lsvProdutos->topLevelItem(0)->text(9), u"3,00%"_s);
    EXPECT_EQ(f.Abas->lsvProdutos->topLevelItem(1)->text(9), u"N/D"_s); // the lens costs nothing

    // Printed with its picture, then with the picture gone.
    for (bool comImagem : {true, false}) {
        SCOPED_TRACE(comImagem ? "with picture" : "without picture");
        if (!comImagem)
            exec(u"UPDATE labOS SET idImagemLente = NULL WHERE idOS = :os"_s, {{u"os"_s, os}});
        // The order is loaded again on each pass, so that the print sees the picture removed by
        // the update above.
        f.MontaSolicitacao(os);
        // A printed document: its exports follow the page.
        dialogs->confereExportacaoDasPreviews = false;
        // The preview is closed at once; the pages are read afterwards from the form's report,
        // which keeps the document.
        dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return 0; });
        f.ImprimirSolicitacaoExecute();
        const report::Document& doc = f.frxSolicitacao.document();
        ASSERT_EQ(doc.pages.size(), 1u);
        const report::Page& p = doc.pages[0];
        EXPECT_TRUE(p.texts().contains(u"SOLICITAÇÃO DE LENTES"_s));
        // The prescription is printed with the comma as it was typed, and the DP with two
        // decimals.
        EXPECT_EQ(p.find(u"odlDP"_s)->text, u"31,5"_s);
        EXPECT_EQ(p.find(u"DP"_s)->text, u"63,50"_s);
        EXPECT_EQ(p.find(u"lente"_s)->text, u"222 - LENTE MULTIFOCAL | REF222"_s);
        EXPECT_EQ(p.find(u"usuario"_s)->text, u"USUÁRIO: teste"_s);
        const report::Item* img = p.find(u"imagem"_s);
        // A missing item and an item with an empty image both count as no picture, so the second
        // pass accepts either.
        EXPECT_EQ(img != nullptr && !img->image.isNull(), comImagem);
    }
}

} // namespace

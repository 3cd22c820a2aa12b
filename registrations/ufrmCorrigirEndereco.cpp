/*
 * Runs the merge of duplicate address rows for the derived windows. A derived class supplies a
 * Definicao, the parent chooser and the queries; TrocaPai loads the candidates of the chosen
 * parent, and the two buttons or a double click move rows between the candidate and the picked
 * list. btnGravarClick checks permission and input, then Corrige inserts the correct row, repoints
 * and deletes each picked one in a single transaction, and reloads the list. qryDados is shared by
 * the combos and the candidate list, so each use closes it and sets its text and parameters anew.
 */
#include "ufrmCorrigirEndereco.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A step of the merge that the database refused.
[[noreturn]] void recusado(const QString& texto) { throw ivelo::Exception(texto); }

} // namespace

// Members are initialised in the order of their declaration, and m_def is declared last. The three
// procedures therefore take their names from the argument: m_def does not exist yet when they are
// built.
TfrmCorrigirEndereco::TfrmCorrigirEndereco(const Definicao& definicao, QWidget* parent)
    : TfrmSimples(parent),
      SPI(DM->ADOConnection1, definicao.spi),
      SPU(DM->ADOConnection1, definicao.spu),
      SPD(DM->ADOConnection1, definicao.spd),
      m_def(definicao) {
    setWindowTitle(m_def.caption);
    setTag(m_def.cdOperacao);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));

    auto* lay = new QVBoxLayout(this);
    // Left empty here: the derived constructors add their chooser rows after this one has
    // finished.
    layPais = new QFormLayout;
    lay->addLayout(layPais);

    auto* listas = new QGridLayout;
    lblCandidatos = new QLabel(m_def.rotuloCandidatos, this);
    lblSelecionadas = new QLabel(m_def.rotuloSelecionadas, this);
    lbCandidatos = new QListWidget(this);
    lbCandidatos->setObjectName(QLatin1String(m_def.nomeCandidatos));
    lbSelecionadas = new QListWidget(this);
    lbSelecionadas->setObjectName(QStringLiteral("lbSelecionadas"));
    btnAdicionar = new QPushButton(QStringLiteral(">"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->setToolTip(QStringLiteral("Clique Aqui para Adicionar "));
    // In a dialog an auto-default button could be pressed by Enter, so typing the name and hitting
    // Enter might move a row or start the merge.
    btnAdicionar->setAutoDefault(false);
    btnRemover = new QPushButton(QStringLiteral("<"), this);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    btnRemover->setToolTip(QStringLiteral("Clique Aqui para Remover"));
    btnRemover->setAutoDefault(false);
    auto* botoes = new QVBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnRemover);
    botoes->addStretch();
    listas->addWidget(lblCandidatos, 0, 0);
    listas->addWidget(lblSelecionadas, 0, 2);
    listas->addWidget(lbCandidatos, 1, 0);
    listas->addLayout(botoes, 1, 1);
    listas->addWidget(lbSelecionadas, 1, 2);
    lay->addLayout(listas, 1);

    layCorretos = new QFormLayout;
    edtCorreto = new QLineEdit(this);
    edtCorreto->setObjectName(QLatin1String(m_def.nomeCorreto));
    edtCorreto->setMaxLength(100);
    // Typed in upper case.
    connect(edtCorreto, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtCorreto->cursorPosition();
        edtCorreto->setText(t.toUpper());
        edtCorreto->setCursorPosition(pos);
    });
    layCorretos->addRow(m_def.rotuloCorreto, edtCorreto);
    lay->addLayout(layCorretos);

    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    baixo->addWidget(btnGravar);
    lay->addLayout(baixo);

    Liga(btnAdicionar, &QPushButton::clicked, [this] { btnAdicionarClick(); });
    Liga(btnRemover, &QPushButton::clicked, [this] { btnRemoverClick(); });
    Liga(lbCandidatos, &QListWidget::itemDoubleClicked, [this] { lbCandidatosDblClick(); });
    Liga(lbSelecionadas, &QListWidget::itemDoubleClicked, [this] { lbSelecionadasDblClick(); });
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    resize(640, 480);
}

// Filling the choosers waits until the window is shown, because a virtual call from the base
// constructor would not reach the derived MontaPais. The lists are emptied last, which also drops
// any rows loaded while the choosers were being filled.
void TfrmCorrigirEndereco::FormShow() {
    TfrmSimples::FormShow();
    MontaPais();
    LimpaListas();
}

void TfrmCorrigirEndereco::MontaCombo(QComboBox* cmb, const QString& sql, const QString& primeiro,
                                      const db::Params& params) {
    qryDados->Close();
    qryDados->SQL.setText(sql);
    // Replaces the whole parameter set, so an idPai left by TrocaPai does not linger. A caller
    // that passes no params gets an empty set.
    qryDados->Parameters = params;
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(primeiro, QStringLiteral("id"), QStringLiteral("nome"), cmb, qryDados);
    qryDados->Close();
}

void TfrmCorrigirEndereco::LimpaListas() {
    lbCandidatos->clear();
    lbSelecionadas->clear();
}

void TfrmCorrigirEndereco::LimpaCorretos() { edtCorreto->clear(); }

// Discards the picks along with the old candidates, since rows of another parent must not end up
// in the same merge. Nothing here opens the query: MontaListBox receives it with text and
// parameter set. LimpaCorretos is virtual, so a window with extra fields clears those too.
void TfrmCorrigirEndereco::TrocaPai() {
    qryDados->Close();
    qryDados->SQL.setText(SqlCandidatos());
    qryDados->Parameters.Clear();
    qryDados->ParamByName(QStringLiteral("idPai")).Value = ChavePai();
    Local->MontaListBox(QStringLiteral("id"), QStringLiteral("nome"), lbCandidatos, qryDados, true);
    lbSelecionadas->clear();
    LimpaCorretos();
}

// The current item can be unselected, and then nothing moves. takeItem gives up ownership and
// addItem takes it, so the same item object travels with its key in Qt::UserRole, which Corrige
// reads later.
void TfrmCorrigirEndereco::move(QListWidget* de, QListWidget* para) {
    QListWidgetItem* item = de->currentItem();
    if (!item || !item->isSelected()) return;
    para->addItem(de->takeItem(de->row(item)));
}

void TfrmCorrigirEndereco::btnAdicionarClick() { move(lbCandidatos, lbSelecionadas); }

void TfrmCorrigirEndereco::btnRemoverClick() { move(lbSelecionadas, lbCandidatos); }

void TfrmCorrigirEndereco::btnGravarClick() {
    // A merge rewrites every address that points to the merged rows.
    if (!Local->PossuiOperacao(m_def.cdOperacao)) {
        Local->MSG_OK(QStringLiteral("Sem permissão para executar esta operação!"), true);
        return;
    }
    if (lbSelecionadas->count() == 0) {
        Local->MSG_OK(m_def.msgSelecaoVazia, true);
        lbCandidatos->setFocus();
        return;
    }
    if (edtCorreto->text().trimmed().isEmpty()) {
        Local->MSG_OK(m_def.msgNomeVazio, true);
        edtCorreto->setFocus();
        return;
    }
    // Comes after the shared checks, so an override can count on picked rows and a name that is
    // not blank. It has to show its own message, as a false result ends the click silently.
    if (!ValidaCorretos()) return;
    Corrige();
}

bool TfrmCorrigirEndereco::Corrige() {
    try {
        // Every step reports through @Retorno as well as through errors; the
        // first refusal undoes the whole merge.
        db::TransactionGuard tx(DM->ADOConnection1);
        // With rows 12 and 15 picked and 40 as the new key, the calls are insert, repoint 12 to
        // 40, delete 12, repoint 15 to 40, delete 15, commit. Repointing comes before each delete
        // so that nothing still refers to the row being removed.
        SPI.Parameters.Clear();
        SPI.ParamByName(m_def.chaveNova).Direction = db::ParamDirection::Output;
        SetInsertCorreto();
        SPI.ExecProc();
        const int novo = SPI.ParamByName(m_def.chaveNova).Value.toInt();
        // A key of 0 or less counts as a refusal even without an error, because every later step
        // would move addresses to that key.
        if (SPI.Recusou() || novo <= 0)
            recusado(QStringLiteral("Não foi possível incluir \"%1\".")
                             .arg(edtCorreto->text().trimmed()));
        for (int i = 0; i < lbSelecionadas->count(); ++i) {
            const QListWidgetItem* item = lbSelecionadas->item(i);
            const int antigo = item->data(Qt::UserRole).toInt();
            SPU.Parameters.Clear();
            SPU.ParamByName(m_def.paramNovo).Value = novo;
            SPU.ParamByName(m_def.paramAntigo).Value = antigo;
            SPU.ExecProc();
            if (SPU.Recusou())
                recusado(QStringLiteral("Não foi possível transferir os endereços de \"%1\".")
                                 .arg(item->text()));
            SPD.Parameters.Clear();
            SPD.ParamByName(m_def.chaveExclui).Value = antigo;
            SPD.ExecProc();
            if (SPD.Recusou())
                recusado(QStringLiteral("Não foi possível excluir \"%1\".").arg(item->text()));
        }
        tx.Commit();
    } catch (const EAbort&) {
        // An abort passes on to the caller without a message. This handler must stay first, since
        // the first one that matches wins.
        throw;
    } catch (const std::exception& e) {
        // The guard was declared inside the try block, so it is already destroyed when this
        // message appears and the transaction does not wait for the user to answer.
        Local->MSG_OK(QStringLiteral("ERRO:") + QStringLiteral("\n") + ivelo::exceptionMessage(e),
                      true);
        return false;
    }
    Local->MSG_OK(m_def.msgSucesso);
    // Reloading takes the deleted rows out of the lists and brings in the new one; picks and
    // correct values are emptied for the next merge.
    TrocaPai();
    return true;
}

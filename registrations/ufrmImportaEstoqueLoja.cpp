/*
 * Reads a semicolon-separated stock export and writes its quantities for one shop, in one of two
 * ways. Both actions start in Prepara, which checks the shop, reads the lines and sets semFim for
 * the line checks that follow. Button1Click sends the lines one by one to a stored procedure
 * inside one transaction and undoes the run if a line is refused. Button2Click checks the lines in
 * memory, looks up their products and hands a single movement to the stock service. Index 0 holds
 * the titles, so data starts at index 1 and messages show the index plus one.
 */
#include "ufrmImportaEstoqueLoja.h"
#include "core/DM.h"
#include "core/DialogMessage.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "database/procedures/est/Estoque.h"
#include "core/Movimentos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
const QString DescricaoMovimentoEstoque =
        QStringLiteral("Acerto de estoque físico via importação de CSV");
// Shared by both actions: each writes inside one transaction, so a lost connection leaves nothing
// behind and the user has to start the file again.
const QString MsgConexaoPerdidaEstoque =
        QStringLiteral("A conexão com o banco de dados caiu durante a importação: nada foi "
                       "gravado. Importe o arquivo novamente.");
} // namespace

// The form's own rows go into Opcoes, which the base has already placed between the file field and
// "Confirmar".
TfrmImportaEstoqueLoja::TfrmImportaEstoqueLoja(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Arquivo de importação 1 (Exportação CSV)"),
                     QStringLiteral("Comma-separated values (*.csv *.CSV)"), parent) {
    setObjectName(QStringLiteral("frmImportaEstoqueLoja"));
    setWindowTitle(QStringLiteral("Importar Estoque Loja"));
    cmbLoja = new QComboBox(this);
    cmbLoja->setObjectName(QStringLiteral("cmbLoja"));
    btnGrupo = new QToolButton(this);
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    btnGrupo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chkIncrementa = new QCheckBox(QStringLiteral("Incrementa Estoque"), this);
    chkIncrementa->setObjectName(QStringLiteral("chkIncrementa"));
    Button2 = new QPushButton(QStringLiteral("Gerar Movimento"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* loja = new QHBoxLayout;
    loja->addWidget(cmbLoja, 1);
    loja->addWidget(btnGrupo);
    Opcoes->addRow(QStringLiteral("Loja"), loja);
    Opcoes->addRow(QString(), chkIncrementa);
    Opcoes->addRow(QString(), Button2);

    // The flag must match the one in FormShow, since picking a shop refills the combo and would
    // otherwise change how the shops are written.
    Liga(btnGrupo, &QToolButton::clicked, [this] { EscolheLoja(cmbLoja, true); });
    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TfrmImportaEstoqueLoja::FormShow() {
    TfrmImportacao::FormShow();
    MontaLojas(cmbLoja, true);
}

// Works on the scaled integer, so no floating-point error can move a half. The division cuts
// toward zero and the remainder keeps the sign of the value: 2,5 gives q = 2 with a remainder of
// exactly half and stays 2, 3,5 gives q = 3, which is odd, and becomes 4, and -3,5 becomes -4 in
// the second branch. Text that LeMoeda does not accept gives nullopt, which callers must keep
// apart from zero.
std::optional<qint64> TfrmImportaEstoqueLoja::QuantidadeArredondada(const QString& texto) {
    const std::optional<Currency> v = importacao::LeMoeda(texto);
    if (!v) return std::nullopt;
    const qint64 raw = v->raw();
    qint64 q = raw / Currency::Scale;
    const qint64 resto = raw % Currency::Scale;
    const qint64 meio = Currency::Scale / 2;
    if (resto > meio || (resto == meio && q % 2 != 0))
        ++q;
    else if (resto < -meio || (resto == -meio && q % 2 != 0))
        --q;
    return q;
}

// The order matters: the old log is cleared and the bar restarted only after the file was read,
// because AbreArquivo throws when it cannot read it. A nullopt means the user has already been
// told why, so callers just return.
std::optional<QStringList> TfrmImportaEstoqueLoja::Prepara() {
    // Key 0 means that no single shop is chosen, and the quantities need one shop to go into.
    if (TGeral::ChaveComboBox(cmbLoja) == 0) {
        Local->MSG_OK(QStringLiteral("Informe a loja do lancamento!"));
        cmbLoja->setFocus();
        return std::nullopt;
    }
    const QString arquivo = ArquivoInformado();
    if (arquivo.isEmpty()) return std::nullopt;
    // semFim is written here and read later by the loops of both actions, so it belongs to the
    // file read last.
    const QStringList linhas = AbreArquivo(arquivo, &semFim);
    mmoLog->clear();
    IniciaProgresso(static_cast<int>(linhas.size()));
    return linhas;
}

// The fields a line must have: as many as the title line, and at least the
// ones the action reads.
int TfrmImportaEstoqueLoja::CamposDoArquivo(const QStringList& linhas, int lidos) {
    // Fields are numbered from 1, so the highest field read is also the smallest count allowed. A
    // title line with 11 semicolons asks for 12 fields even when only field 4 is read; one with 2
    // semicolons still asks for 8 when field 8 is read.
    return qMax(lidos, linhas.isEmpty()
                               ? 0
                               : static_cast<int>(linhas.first().count(QLatin1Char(';'))) + 1);
}

// Bad lines do not stop the loop, so the user gets the reasons for the whole file in one run,
// although a single one is enough to undo everything at the end. Each line is counted once, as
// ignored, with error or written, which keeps the summary in step with the number of lines read.
void TfrmImportaEstoqueLoja::Button1Click() {
    const std::optional<QStringList> linhas = Prepara();
    if (!linhas) return;
    const bool incrementa = chkIncrementa->isChecked();
    const int campos =
            CamposDoArquivo(*linhas, incrementa ? CampoQuantidadeInteira : CampoQuantidade);
    importacao::Resumo resumo;
    resumo.lidas = static_cast<int>(linhas->size());
    QStringList log, motivos;
    if (!linhas->isEmpty()) {
        // The titles open the log so that a saved error file still has its header and can be read
        // by this form again, where index 0 is skipped.
        log << linhas->first(); // the titles
        ++resumo.ignoradas;
        Avanca();
    }
    db::StoredProc SPI(DM->ADOConnection1, QStringLiteral("SPUestProdutoLoja_IMPORTACAO2"));
    try {
        // Encloses the file's registration, the row locks and the lines, so that they are kept or
        // dropped together. The early return below leaves it without a Commit.
        db::TransactionGuard tx(*DM->ADOConnection1);
        // Adding the same file twice would add its quantities twice.
        if (incrementa && !RegistraArquivo(QStringLiteral("ESTOQUE_INCREMENTO"), ChaveArquivo())) {
            ProgressBar1->setValue(0);
            return;
        }
        // The shop's stock rows are taken in the one order every stock write
        // uses, before any line (a line that fails gives back what it took).
        QStringList codigos;
        // Codes are gathered from the raw lines before these are checked, because the locks have
        // to be taken before the first line is written.
        for (qsizetype i = 1; i < linhas->size(); ++i)
            codigos << importacao::Colunas((*linhas)[i], QLatin1Char(';')).aparada(1);
        database::estoque::travaEmOrdemPorCodigo(*DM->ADOConnection1,
                                                 TGeral::ChaveComboBox(cmbLoja), codigos);
        // Starts null and is passed in with each line; the value handed back by a successful line
        // goes into the next one, which ties the run's changes to the same movement.
        QVariant idMovimento; // the adjustment movement of the run, written with its first change
        for (qsizetype i = 1; i < linhas->size(); ++i) {
            const QString& linha = (*linhas)[i];
            const int numero = static_cast<int>(i) + 1;
            Avanca();
            // Only an empty line at the very end is skipped here. One in the middle goes through
            // the same checks as a data line.
            if (linha.trimmed().isEmpty() && i == linhas->size() - 1) {
                ++resumo.ignoradas;
                continue;
            }
            QString motivo = importacao::DefeitoLinha(linha, campos, QLatin1Char(';'));
            // A last line without a line break is refused even if its fields look complete. When
            // the file ends properly semFim is -1, which no index matches.
            if (motivo.isEmpty() && i == semFim) motivo = importacao::DefeitoLinhaSemFim();
            const importacao::Colunas c(linha, QLatin1Char(';'));
            std::optional<qint64> qt;
            // The number is only a test. The procedure receives the text of the field, so a code
            // such as 007 keeps its zeros.
            if (motivo.isEmpty() && !importacao::LeInteiro(c[1]))
                motivo = QStringLiteral("código \"%1\" não é um número").arg(c.aparada(1));
            if (motivo.isEmpty()) {
                // The two modes read different fields: increment takes field 8, already in whole
                // units, while set mode takes field 4 and rounds it.
                qt = incrementa ? importacao::LeInteiro(c[CampoQuantidadeInteira])
                                : QuantidadeArredondada(c[CampoQuantidade]);
                if (!qt)
                    motivo = QStringLiteral("quantidade \"%1\" inválida")
                                     .arg(c.aparada(incrementa ? CampoQuantidadeInteira
                                                               : CampoQuantidade));
            }
            if (motivo.isEmpty()) {
                SPI.ParamByName(QStringLiteral("@cdProduto")).Value = c.aparada(1);
                SPI.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
                SPI.ParamByName(QStringLiteral("@qtAtual")).Value = *qt;
                SPI.ParamByName(QStringLiteral("@flIncrementaEstoqueAtual")).Value = incrementa;
                SPI.ParamByName(QStringLiteral("@idMovimento")).Value = idMovimento;
                SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
                // The same SPI object serves all lines, so the answer of the previous call is
                // cleared before the next one.
                SPI.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
                try {
                    // A line that fails leaves nothing of its own behind.
                    db::TransactionGuard linhaTx(*DM->ADOConnection1);
                    SPI.ExecProc();
                    if (SPI.Recusou()) {
                        motivo = QStringLiteral("Produto não cadastrado");
                    } else {
                        // The movement's id is kept only after the line's own Commit. Taking it
                        // from a refused line could carry forward the id of a movement that was
                        // undone with that line.
                        linhaTx.Commit();
                        idMovimento = SPI.ParamByName(QStringLiteral("@idMovimento")).Value;
                    }
                } catch (const std::exception& e) {
                    // A lost connection is no fault of the line, so it goes to the outer handler.
                    // Handled here, it would let the loop go on and blame the remaining lines too.
                    if (TGeral::ErroNaRede(e)) throw;
                    motivo = ivelo::exceptionMessage(e);
                }
            }
            if (!motivo.isEmpty()) {
                // The log gets the untouched line, ready to be saved and corrected; the reason
                // goes to a separate list so that it does not spoil the file format.
                log << linha;
                motivos << QStringLiteral("Linha %1: %2").arg(numero).arg(motivo);
                ++resumo.comErro;
            } else {
                ++resumo.gravadas;
            }
        }
        // All or nothing: with 100 lines read, 97 accepted and 2 refused after the titles, the run
        // is rolled back and the summary shows 0 written and 2 with error.
        if (resumo.comErro == 0) {
            tx.Commit();
        } else {
            tx.Rollback();
            resumo.desfeita = true;
            resumo.gravadas = 0;
        }
    } catch (const std::exception& e) {
        // Other errors are not about the connection and go up to the caller; refusals of single
        // lines were already dealt with inside the loop.
        if (!TGeral::ErroNaRede(e)) throw;
        // The transaction went with the connection: nothing of the run stayed.
        Local->ReestabeleceConexao();
        resumo.desfeita = true;
        resumo.gravadas = 0;
        // The lines refused before the connection fell are still shown, but Conclui is not called,
        // as its offer of an error file or its success message would not fit an interrupted run.
        mmoLog->setPlainText(log.join(QLatin1Char('\n')));
        MostraMotivos(motivos);
        lblResumo->setText(resumo.texto());
        ProgressBar1->setValue(0);
        Local->MSG_OK(MsgConexaoPerdidaEstoque, true);
        return;
    }
    mmoLog->setPlainText(log.join(QLatin1Char('\n')));
    MostraMotivos(motivos);
    // The log holds at least the titles when the file has lines, and Conclui takes an empty list
    // as success, so the list is passed on only if a line was really refused.
    Conclui(resumo, resumo.comErro > 0 ? log : QStringList(), QStringLiteral(".csv"));
}

// The shop is part of the key, so a file loaded into shop 3 (ending in ":3") can still be loaded
// into shop 5. RegistraArquivo compares this text, so changing its format would make files already
// recorded look new.
QString TfrmImportaEstoqueLoja::ChaveArquivo() {
    return importacao::DigestArquivo(beditArquivo->text().trimmed()) + QStringLiteral(":") +
           QString::number(TGeral::ChaveComboBox(cmbLoja));
}

// Works in stages: check the lines, look up the products, then write. The first two open no
// transaction, so a refused file leaves the database as it was.
void TfrmImportaEstoqueLoja::Button2Click() {
    const std::optional<QStringList> linhas = Prepara();
    if (!linhas) return;
    struct LinhaMovimento {
        int numero;
        QString codigo;
        qint64 quantidade;
    };
    const int campos = CamposDoArquivo(*linhas, CampoQuantidadeInteira);
    // Every line is checked before anything is written.
    QList<LinhaMovimento> validas;
    QStringList motivos;
    importacao::Resumo resumo;
    resumo.lidas = static_cast<int>(linhas->size());
    resumo.ignoradas = linhas->isEmpty() ? 0 : 1;
    for (qsizetype i = 1; i < linhas->size(); ++i) {
        const QString& linha = (*linhas)[i];
        const int numero = static_cast<int>(i) + 1;
        // Unlike in Button1Click, empty lines are skipped wherever they stand.
        if (linha.trimmed().isEmpty()) {
            ++resumo.ignoradas;
            continue;
        }
        const importacao::Colunas c(linha, QLatin1Char(';'));
        if (const QString defeito = importacao::DefeitoLinha(linha, campos, QLatin1Char(';'));
            !defeito.isEmpty()) {
            motivos << QStringLiteral("Linha %1: %2").arg(numero).arg(defeito);
            continue;
        }
        if (i == semFim) {
            motivos << QStringLiteral("Linha %1: %2")
                               .arg(numero)
                               .arg(importacao::DefeitoLinhaSemFim());
            continue;
        }
        // Such lines are skipped, not refused, but only after the field count and line-end checks
        // above, so a damaged line is still reported.
        if (!importacao::LeInteiro(c[1]) || c.aparada(2).isEmpty()) {
            ++resumo.ignoradas; // lines without code or reference
            continue;
        }
        const std::optional<qint64> qt = importacao::LeInteiro(c[CampoQuantidadeInteira]);
        if (!qt) {
            motivos << QStringLiteral("Linha %1: a quantidade \"%2\" não é um número inteiro")
                               .arg(numero)
                               .arg(c.aparada(CampoQuantidadeInteira));
            continue;
        }
        // Zero is accepted, because the movement sets the stock and a product may have none left.
        if (*qt < 0 || *qt > database::estoque::QuantidadeMaxima) {
            motivos << QStringLiteral("Linha %1: a quantidade %2 está fora do aceito (0 a %3)")
                               .arg(numero)
                               .arg(*qt)
                               .arg(database::estoque::QuantidadeMaxima);
            continue;
        }
        validas.append({numero, c.aparada(1), *qt});
    }
    // One bad line stops the whole file, and the message lists the reasons for all of them
    // together.
    if (!motivos.isEmpty()) {
        ProgressBar1->setValue(0);
        MostraMotivos(motivos);
        TDialogMessage::ShowErrorMessage(motivos.join(QLatin1Char('\n')) +
                                         QStringLiteral("\nNenhum movimento foi gerado."));
        return;
    }
    if (validas.isEmpty()) {
        ProgressBar1->setValue(0);
        lblResumo->setText(resumo.texto());
        Local->MSG_OK(QStringLiteral("Nenhuma linha do arquivo tem produto e quantidade: nenhum "
                                     "movimento foi gerado."),
                      true);
        return;
    }
    // Moves the bar over the lines that will not be written, leaving room for the valid ones: with
    // 100 lines and 90 valid it goes to 10 here and to 100 after the movement is written.
    Avanca(ProgressBar1->maximum() - static_cast<int>(validas.size()));
    try {
        // Every code must be a product of the catalogue; the lines of codes
        // that are none are named and nothing is written.
        QHash<QString, int> produtos;
        for (const LinhaMovimento& l : validas) {
            // Each code is looked up once, however many lines repeat it. MIN returns a row even
            // without a match; its null becomes 0, which the test below takes as not registered.
            // If several products share a code, the lowest id is used.
            if (!produtos.contains(l.codigo)) {
                db::Params p;
                p.ParamByName(QStringLiteral("cd")).Value = l.codigo;
                produtos.insert(l.codigo,
                                DM->ADOConnection1
                                        ->scalar(QStringLiteral("SELECT MIN(idProduto) FROM "
                                                                "tbgProduto WHERE cdProduto = :cd"),
                                                 p)
                                        .toInt());
            }
            if (produtos.value(l.codigo) <= 0)
                motivos << QStringLiteral("Linha %1: Produto %2 não cadastrado")
                                   .arg(l.numero)
                                   .arg(l.codigo);
        }
        if (!motivos.isEmpty()) {
            MostraMotivos(motivos);
            // Thrown to reach the handler below, which shows the text, resets the bar and marks
            // the run as undone.
            throw ivelo::Exception(motivos.join(QLatin1Char('\n')) +
                                   QStringLiteral("\nNenhum movimento foi gerado."));
        }
        db::TransactionGuard tx(*DM->ADOConnection1);
        // The same file twice would be a second movement of the same quantities.
        if (!RegistraArquivo(QStringLiteral("ESTOQUE_MOVIMENTO"), ChaveArquivo())) {
            // RegistraArquivo has already told the user; returning without Commit keeps the
            // movement from being written.
            ProgressBar1->setValue(0);
            return;
        }
        // One adjustment movement of the file's lines, through the stock
        // service: each line sets the shop's stock of its product.
        movimentos::Movimento mov;
        mov.idLoja = TGeral::ChaveComboBox(cmbLoja);
        mov.descricao = DescricaoMovimentoEstoque;
        mov.idTipo = movimentos::TipoAcerto;
        // The code and the file's line number go along as text, for instance "123 (linha 7)", so
        // that a line can be traced back to the file.
        for (const LinhaMovimento& l : validas)
            mov.linhas << movimentos::Linha{
                    produtos.value(l.codigo),
                    l.quantidade,
                    {},
                    QStringLiteral("%1 (linha %2)").arg(l.codigo).arg(l.numero)};
        movimentos::Grava(*DM->ADOConnection1, Local->idUsuario, mov);
        // Set before the Commit, so the handler has to put it back to 0 if the Commit fails.
        resumo.gravadas = static_cast<int>(validas.size());
        Avanca(static_cast<int>(validas.size()));
        tx.Commit();
    } catch (const std::exception& e) {
        // Here no error goes up to the caller: a lost connection is restored and reported, and the
        // rest are shown with their own text.
        ProgressBar1->setValue(0);
        if (TGeral::ErroNaRede(e)) {
            Local->ReestabeleceConexao();
            Local->MSG_OK(MsgConexaoPerdidaEstoque, true);
        } else {
            TDialogMessage::ShowErrorMessage(ivelo::exceptionMessage(e));
        }
        resumo.gravadas = 0;
        resumo.desfeita = true;
        lblResumo->setText(resumo.texto());
        return;
    }
    ProgressBar1->setValue(0);
    lblResumo->setText(resumo.texto());
}

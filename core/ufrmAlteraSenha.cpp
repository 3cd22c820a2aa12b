/*
 * Lets the logged-in user replace the password after typing the current one. Each change of the
 * new password recalculates its level, which colours the three boxes and is kept for the final
 * check. btnOKClick runs the checks in order, stops at the first that fails with the focus on the
 * field to correct, and hands the new password to Local for storing. The dialog ends with mrOk
 * only when that succeeded.
 */
#include "ufrmAlteraSenha.h"
#include "Local.h"
#include "Senha.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmAlteraSenha::TfrmAlteraSenha(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraSenha"));
    setWindowTitle(QStringLiteral("Senha"));

    auto* titulo = new QLabel(QStringLiteral("Alterar Minha Senha:"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    titulo->setFont(f);
    lblNome = new QLabel(this);
    lblNome->setObjectName(QStringLiteral("lblNome"));

    auto mkEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(50);
        return e;
    };
    EdtSenhaAtual = mkEdit("EdtSenhaAtual");
    EdtSenhaNova = mkEdit("EdtSenhaNova");
    EdtSenhaNova2 = mkEdit("EdtSenhaNova2");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Digite a sua Senha Atual"), EdtSenhaAtual);
    form->addRow(QStringLiteral("Digite a Nova Senha"), EdtSenhaNova);
    form->addRow(QStringLiteral("Repita a Nova Senha"), EdtSenhaNova2);

    lblNivel = new QLabel(this);
    lblNivel->setObjectName(QStringLiteral("lblNivel"));
    auto mkNivel = [this](const char* name, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        // Needed for the Window colour set in EdtSenhaNovaChange to be painted; a label is
        // transparent otherwise.
        l->setAutoFillBackground(true);
        l->setMinimumWidth(70);
        return l;
    };
    lblFacil = mkNivel("lblFacil", QStringLiteral("FÁCIL"));
    lblMedio = mkNivel("lblMedio", QStringLiteral("MÉDIO"));
    lblDificil = mkNivel("lblDificil", QStringLiteral("DIFÍCIL"));
    auto* nivel = new QHBoxLayout;
    nivel->addWidget(new QLabel(QStringLiteral("Nível de complexidade da senha:"), this));
    nivel->addWidget(lblNivel);
    nivel->addStretch();
    auto* barras = new QHBoxLayout;
    barras->addWidget(lblFacil);
    barras->addWidget(lblMedio);
    barras->addWidget(lblDificil);

    auto* explica = new QLabel(
            QStringLiteral("O nível de complexidade da senha pode ser:\n"
                           "FÁCIL: quando há somente um tipo de caractere.\n"
                           "MÉDIO: quando há dois tipos diferentes de caracteres\n"
                           "DIFÍCIL: quando há três tipos diferentes de caracteres\n"
                           "A senha pode misturar letras, números e caracteres especiais."),
            this);
    explica->setWordWrap(true);

    btnOK = new QPushButton(QStringLiteral("Alterar Senha"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Fechar sem alterar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter is handled by the returnPressed connections below, so neither button may react to it
    // as a dialog's default button.
    for (QPushButton* b : {btnOK, btnCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(titulo);
    lay->addWidget(lblNome);
    lay->addLayout(form);
    lay->addLayout(nivel);
    lay->addLayout(barras);
    lay->addWidget(explica);
    lay->addLayout(botoes);

    // textChanged fires for typing, pasting and setText alike, so the stored level always belongs
    // to the text in the field.
    connect(EdtSenhaNova, &QLineEdit::textChanged, this, &TfrmAlteraSenha::EdtSenhaNovaChange);
    connect(EdtSenhaAtual, &QLineEdit::returnPressed, EdtSenhaNova,
            qOverload<>(&QWidget::setFocus));
    connect(EdtSenhaNova, &QLineEdit::returnPressed, EdtSenhaNova2,
            qOverload<>(&QWidget::setFocus));
    // Enter in the repetition changes the password instead of moving on.
    EdtSenhaNova2->setProperty("EnterAsTab", false);
    connect(EdtSenhaNova2, &QLineEdit::returnPressed, this, &TfrmAlteraSenha::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAlteraSenha::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Sets the starting look: an empty field has level 0, so no level name and three white boxes.
    EdtSenhaNovaChange();
}

int TfrmAlteraSenha::VerificaComplexidade(const QString& Texto) {
    return Senha::NivelComplexidade(Texto);
}

void TfrmAlteraSenha::FormShow() {
    TfrmSimples::FormShow();
    EdtSenhaAtual->setFocus();
    // Filled when shown rather than in the constructor, so it names whoever is logged in at that
    // moment.
    lblNome->setText(Local->nmLogin.trimmed().toUpper() + QStringLiteral(" - ") +
                     Local->Nome.trimmed());
    // Both demands are set at each showing, so values assigned to these fields before the form is
    // shown are overwritten.
    NivelComplexidadeExigido = 1;
    MinCaracteresExigido = 6;
    EdtSenhaNovaChange();
}

void TfrmAlteraSenha::EdtSenhaNovaChange() {
    // btnOKClick relies on this stored level and does not calculate it again.
    NivelComplexidadeDigitado = VerificaComplexidade(EdtSenhaNova->text());
    lblNivel->setText(Senha::NomeNivel(NivelComplexidadeDigitado));
    const QColor cores[] = {Qt::red, Qt::yellow, QColor(0, 255, 0)};
    QLabel* labels[] = {lblFacil, lblMedio, lblDificil};
    // Only the box of the exact level is coloured: level 2 turns MÉDIO yellow and leaves FÁCIL and
    // DIFÍCIL white. The white must be set too, to clear the colour of the previous level.
    for (int i = 0; i < 3; ++i) {
        QPalette p = labels[i]->palette();
        p.setColor(QPalette::Window,
                   NivelComplexidadeDigitado == i + 1 ? cores[i] : QColor(Qt::white));
        labels[i]->setPalette(p);
    }
}

// Shows the message first and moves the focus after it is dismissed. The result is always false;
// btnOKClick ignores it and returns by itself.
bool TfrmAlteraSenha::recusa(const QString& texto, QLineEdit* foco) {
    Local->MSG_OK(texto, true);
    foco->setFocus();
    return false;
}

void TfrmAlteraSenha::btnOKClick() {
    const QString atual = EdtSenhaAtual->text();
    const QString nova = EdtSenhaNova->text();
    if (atual.isEmpty()) {
        recusa(QStringLiteral("Você deve digitar a senha atual!"), EdtSenhaAtual);
        return;
    }
    // Checked before anything about the new password, so those messages appear only to someone who
    // knows the current one.
    if (!Local->ConfereSenhaUsuario(atual)) {
        recusa(QStringLiteral("A senha atual está incorreta!"), EdtSenhaAtual);
        return;
    }
    if (nova.isEmpty()) {
        recusa(QStringLiteral("Você deve digitar a nova senha!"), EdtSenhaNova);
        return;
    }
    // An exact comparison, so case and spaces count. The focus returns to the first of the two
    // fields.
    if (nova != EdtSenhaNova2->text()) {
        recusa(QStringLiteral("As Novas Senhas que foram digitadas estão diferentes!"),
               EdtSenhaNova);
        return;
    }
    if (nova == atual) {
        recusa(QStringLiteral("A Nova Senha não pode ser igual à senha atual."), EdtSenhaNova);
        return;
    }
    // Counts UTF-16 units: 5 are refused, 6 pass, and an accented letter in its usual
    // single-character form counts as one.
    if (nova.size() < MinCaracteresExigido) {
        recusa(QStringLiteral("ERRO: A senha deve conter no mínimo ") +
                       QString::number(MinCaracteresExigido) + QStringLiteral(" caracteres."),
               EdtSenhaNova);
        return;
    }
    // A non-empty text scores at least 1, so the demand of 1 set by FormShow lets everything
    // through here; with a demand of 2, "abcdef" would be refused as FÁCIL.
    if (NivelComplexidadeDigitado < NivelComplexidadeExigido) {
        recusa(QStringLiteral("A senha deve ter no mínimo o nível ") +
                       Senha::NomeNivel(NivelComplexidadeExigido) +
                       QStringLiteral(" de complexidade. Foi digitada uma senha de nível ") +
                       lblNivel->text() + QStringLiteral("."),
               EdtSenhaNova);
        return;
    }
    try {
        // AlteracaoObrigatoria is only passed on; it changes none of the checks above.
        Local->GravaNovaSenha(nova, AlteracaoObrigatoria);
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("Houve um erro: ") + ivelo::exceptionMessage(e), true);
        Local->MSG_OK(QStringLiteral("Não foi possível alterar a sua senha!"), true);
        // A failed save closes the form as cancelled, so the caller cannot take it for a changed
        // password; the user has to open it again to retry.
        done(mrCancel);
        return;
    }
    Local->MSG_OK(QStringLiteral("A sua senha foi alterada com sucesso!"));
    done(mrOk);
}

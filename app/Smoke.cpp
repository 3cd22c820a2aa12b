#include "Smoke.h"
#include "platform/ui/Aceleradores.h"
#include "core/DialogSeam.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "core/ufrmAlteraSenha.h"
#include "core/ufrmLogin.h"
#include "core/ufrmPrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <set>

namespace ivelo {

namespace {

// Answers every dialog of the run without a person: questions with No,
// messages with OK (an error message counts as a failure), the login and the
// forced password change from the environment, any other modal form is shown
// for a moment and closed.
class SmokeResponder : public DialogResponder {
public:
    QStringList erros;

    int message(const MessageRequest& r) override {
        if (r.icon == MsgIcon::Error) erros << QStringLiteral("mensagem de erro: ") + r.text;
        if (!r.customButtons.isEmpty()) return r.cancelIndex >= 0 ? r.cancelIndex : 0;
        if (r.standardButtons.contains(mrNo)) return mrNo;
        if (r.standardButtons.contains(mrCancel)) return mrCancel;
        return mrOk;
    }

    int showModal(QDialog& d) override {
        if (auto* login = qobject_cast<TfrmLogin*>(&d)) {
            login->EsperaObrigatoriaMs = 0;
            login->FormActivate();
            return login->result();
        }
        if (auto* senha = qobject_cast<TfrmAlteraSenha*>(&d)) {
            const QString nova = qEnvironmentVariable("IVELO_SMOKE_NEWPASSWORD");
            if (nova.isEmpty()) {
                erros << QStringLiteral(
                        "a senha expirou e IVELO_SMOKE_NEWPASSWORD não foi definida");
                return mrCancel;
            }
            senha->show();
            senha->EdtSenhaAtual->setText(qEnvironmentVariable("IVELO_SMOKE_PASSWORD"));
            senha->EdtSenhaNova->setText(nova);
            senha->EdtSenhaNova2->setText(nova);
            senha->btnOKClick();
            return senha->result();
        }
        QTimer::singleShot(50, &d, [&d] { d.done(mrCancel); });
        return d.exec();
    }

    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
};

} // namespace

int runSmoke(const QString& pasta, const QStringList& argumentos) {
    SmokeResponder respostas;
    DialogSeam::install(&respostas);
    const auto registraErro = [&respostas](const std::exception& e) {
        respostas.erros << QStringLiteral("exceção: ") + ivelo::exceptionMessage(e);
    };
    if (!QDir().mkpath(pasta))
        respostas.erros << QStringLiteral("não foi possível criar a pasta ") + pasta;
    const QDir destino(pasta);

    QStringList args;
    for (const QString& a : argumentos)
        if (a.startsWith(QLatin1String("Servidor="))) args << a;
    args << QStringLiteral("Login=") + qEnvironmentVariable("IVELO_SMOKE_LOGIN")
         << QStringLiteral("Senha=") + qEnvironmentVariable("IVELO_SMOKE_PASSWORD");

    int abertos = 0;
    {
        TfrmPrincipal w;
        w.FormCreate(args);
        // From here on an escaped exception is a failure of the run.
        TAplicacao::InstalaTratador(registraErro);
        if (Local->AplicacaoEncerrada() || !Local->Logado) {
            respostas.erros << QStringLiteral("o acesso não foi concluído");
        } else {
            // Maximised as the program opens it; sized by hand too, for a
            // display without a window manager to maximise it.
            if (QScreen* tela = w.screen()) w.setGeometry(tela->availableGeometry());
            w.showMaximized();
            QApplication::processEvents();
            w.FormActivate();
            const auto grava = [&](const QString& nome) {
                QApplication::processEvents();
                const QString arquivo = destino.filePath(nome + QStringLiteral(".png"));
                if (!w.grab().save(arquivo, "PNG"))
                    respostas.erros << QStringLiteral("não foi possível gravar ") + arquivo;
            };
            grava(QStringLiteral("00-principal"));
            // Alt+letter opens one menu, and one item of each menu, only.
            for (const QString& c : ui::ConflitosAceleradores(w.menuBar()))
                respostas.erros << QStringLiteral("atalho: ") + c;
            std::set<QString> vistos;
            for (const auto& [item, classe] : w.ItensComFormulario()) {
                if (!FormRegistry::instance().contains(classe) || !vistos.insert(classe).second)
                    continue;
                try {
                    Local->CriaForm(classe);
                    ++abertos;
                    // The main window with the form as it opened: its place, its size, what fits.
                    grava(QStringLiteral("%1-%2")
                                  .arg(abertos, 2, 10, QLatin1Char('0'))
                                  .arg(classe));
                    // Alt+letter reaches one control of the form only.
                    for (QMdiSubWindow* s : w.MDI->subWindowList())
                        if (QWidget* form = s->widget())
                            for (const QString& c : ui::ConflitosAceleradores(form))
                                respostas.erros << classe + QStringLiteral(": atalho: ") + c;
                } catch (const std::exception& e) {
                    respostas.erros << classe + QStringLiteral(": ") + ivelo::exceptionMessage(e);
                }
                for (QMdiSubWindow* s : w.MDI->subWindowList()) s->close();
                QApplication::processEvents();
            }
            try {
                Local->AtualizaHistoricoAcesso();
            } catch (const std::exception& e) {
                respostas.erros << ivelo::exceptionMessage(e);
            }
            Local->EncerraAplicacao();
        }
    }
    DialogSeam::install(nullptr);
    std::printf("Formulários abertos: %d (imagens em %s)\n", abertos,
                qPrintable(destino.absolutePath()));
    for (const QString& e : respostas.erros)
        std::fprintf(stderr, "ivelo --smoke: %s\n", qPrintable(e));
    std::fflush(stdout);
    return respostas.erros.isEmpty() ? 0 : 1;
}

} // namespace ivelo

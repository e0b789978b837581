// TDrevik in form files: its published properties in order, the defaults left out of the file,
// every property and event read back as written, the default of GLFlags, and bad values.
#include "control_fixture.h"
#include "nested_forms.h"

#include <memory>

namespace {

// A form without a window holding the controls of one file, with the handlers a file can name.
class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses({TForm::StaticClass(), TDrevik::StaticClass()});
    root = NewRoot();
  }
  void TearDown() override { delete root; }

  TForm* NewRoot() {
    auto* r = new TForm(nullptr);
    r->SetName("Form1");
    // Captureless handlers with distinct bodies, so that each has its own address.
    r->PublishMethod("DrevikInit", TNotifyEvent(this, [](void* t, TObject*) {
                       static_cast<Streaming*>(t)->calls += 1;
                     }));
    r->PublishMethod("DrevikPaint", TNotifyEvent(this, [](void* t, TObject*) {
                       static_cast<Streaming*>(t)->calls += 2;
                     }));
    r->PublishMethod("DrevikDestroy", TNotifyEvent(this, [](void* t, TObject*) {
                       static_cast<Streaming*>(t)->calls += 3;
                     }));
    r->PublishMethod("DrevikResize", TNotifyEvent(this, [](void* t, TObject*) {
                       static_cast<Streaming*>(t)->calls += 4;
                     }));
    r->PublishMethod("DrevikError", TGLErrorEvent(this, [](void* t, TObject*, AnsiString) {
                       static_cast<Streaming*>(t)->calls += 5;
                     }));
    r->PublishMethod("DrevikMove",
                     TMouseMoveEvent(this, [](void* t, TObject*, TShiftState, int, int) {
                       static_cast<Streaming*>(t)->calls += 6;
                     }));
    r->PublishMethod("DrevikDown",
                     TMouseEvent(this, [](void* t, TObject*, TMouseButton, TShiftState, int, int) {
                       static_cast<Streaming*>(t)->calls += 7;
                     }));
    r->PublishMethod("DrevikUp",
                     TMouseEvent(this, [](void* t, TObject*, TMouseButton, TShiftState, int, int) {
                       static_cast<Streaming*>(t)->calls += 8;
                     }));
    r->PublishMethod(
        "DrevikDebugMessage",
        TGLDebugMessageEvent(this, [](void* t, TObject*, GLenum, GLenum, GLuint, GLenum,
                                      AnsiString) { static_cast<Streaming*>(t)->calls += 9; }));
    r->PublishMethod("DrevikCapture",
                     TGLCaptureEvent(this, [](void* t, TObject*, const unsigned char*, int, int) {
                       static_cast<Streaming*>(t)->calls += 10;
                     }));
    return r;
  }
  TDrevik* NewDrevik(TForm* Root) {
    auto* d = new TDrevik(Root);
    d->SetName("Drevik1");
    d->SetParent(Root);
    return d;
  }
  template <class Event>
  static Event Handler(TForm* Root, const char* Name) {
    TMethod m;
    const char* type = nullptr;
    EXPECT_TRUE(Root->FindMethod(Name, m, type)) << Name;
    return Event::FromMethod(m);
  }
  // Writes root and reads the text into a fresh root; the Drevik1 found there.
  TDrevik* RoundTrip(AnsiString& text) {
    text = ComponentToText(root);
    second = NewRoot();
    TextIntoComponent(text, second);
    return dynamic_cast<TDrevik*>(second->FindComponent("Drevik1"));
  }

  TForm* root = nullptr;
  TForm* second = nullptr;
  int calls = 0;
  ~Streaming() override { delete second; }
};

// The original properties keep their order; those added since follow them.
TEST_F(Streaming, PublishedPropertiesInDeclarationOrder) {
  std::vector<std::string> names;
  for (const TPropInfo* p : GetPropList(TDrevik::StaticClass())) names.push_back(p->Name);
  const std::vector<std::string> own = {
      "GLICD",     "GLColorBits", "GLDepthBits", "GLFlags",     "GLPixelType", "OnGLInit",
      "OnGLPaint", "OnGLDestroy", "OnGLError",   "OnResize",    "Color",       "ScreenSize3dfx",
      "Visible",   "Align",       "TabStop",     "OnMouseMove", "OnMouseDown", "OnMouseUp",
      "OnGLCapture"};
  ASSERT_GE(names.size(), own.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - own.size(), names.end()), own);
}

TEST_F(Streaming, DefaultsAreLeftOutAndGLICDIsAlwaysWritten) {
  NewDrevik(root);
  std::string text = ComponentToText(root).StdString();
  std::string block = text.substr(text.find("object Drevik1: TDrevik"));
  EXPECT_NE(block.find("GLICD = 'opengl32.dll'"), std::string::npos) << block;
  // The whole block, byte for byte: none of the context features is written at its default.
  EXPECT_EQ(block,
            "object Drevik1: TDrevik\r\n"
            "    Left = 0\r\n"
            "    Top = 0\r\n"
            "    Width = 100\r\n"
            "    Height = 100\r\n"
            "    GLICD = 'opengl32.dll'\r\n"
            "  end\r\n"
            "end\r\n");
  for (const char* name :
       {"GLColorBits", "GLDepthBits", "GLFlags", "GLPixelType", "OnGL", "Color", "ScreenSize3dfx",
        "Visible", "Align", "TabStop", "OnResize", "OnMouse", "SwapInterval", "GLSamples",
        "GLMajorVersion", "GLMinorVersion", "GLProfile", "GLDebug", "ShareWith", "GLAlphaBits",
        "GLStencilBits", "GLAccumBits", "GLsRGB", "GLForwardCompatible", "GLRobust",
        "WantAllKeys"})
    EXPECT_EQ(block.find(name), std::string::npos) << name << " written:\n" << block;
}

TEST_F(Streaming, EveryPublishedPropertyReadsBackAsWritten) {
  TDrevik* d = NewDrevik(root);
  d->SetTag(7);
  d->SetGLICD("C:\\Drivers\\it's 3Dfx\\glide.dll");
  d->SetGLColorBits(-16);
  d->SetGLDepthBits(24);
  d->SetGLFlags(TGLFlags() << f_DOUBLEBUFFER << f_STEREO << f_SWAP_LAYER_BUFFERS);
  d->SetGLPixelType(pt_TYPE_COLORINDEX);
  d->SetColor(clRed);
  d->SetScreenSize(ss1024x768);
  d->SetVisible(false);
  d->SetAlign(alTop);
  d->SetTabStop(true);
  d->SetOnGLInit(Handler<TNotifyEvent>(root, "DrevikInit"));
  d->SetOnGLPaint(Handler<TNotifyEvent>(root, "DrevikPaint"));
  d->SetOnGLDestroy(Handler<TNotifyEvent>(root, "DrevikDestroy"));
  d->SetOnResize(Handler<TNotifyEvent>(root, "DrevikResize"));
  d->SetOnGLError(Handler<TGLErrorEvent>(root, "DrevikError"));
  d->SetOnMouseMove(Handler<TMouseMoveEvent>(root, "DrevikMove"));
  d->SetOnMouseDown(Handler<TMouseEvent>(root, "DrevikDown"));
  d->SetOnMouseUp(Handler<TMouseEvent>(root, "DrevikUp"));
  d->SetOnGLCapture(Handler<TGLCaptureEvent>(root, "DrevikCapture"));
  d->SetSwapInterval(0);
  d->SetGLSamples(4);
  d->SetGLMajorVersion(3);
  d->SetGLMinorVersion(3);
  d->SetGLProfile(glpCore);
  d->SetGLDebug(true);
  d->SetGLAlphaBits(8);
  d->SetGLStencilBits(8);
  d->SetGLAccumBits(64);
  d->SetGLsRGB(true);
  d->SetGLForwardCompatible(true);
  d->SetGLRobust(true);
  d->SetWantAllKeys(true);
  d->SetOnGLDebugMessage(Handler<TGLDebugMessageEvent>(root, "DrevikDebugMessage"));
  TDrevik* other = new TDrevik(root);
  other->SetName("Drevik2");
  d->SetShareWith(other);

  AnsiString text;
  TDrevik* back = RoundTrip(text);
  ASSERT_NE(back, nullptr) << text;
  EXPECT_EQ(back->Parent(), second);
  for (const TPropInfo* p : GetPropList(TDrevik::StaticClass())) {
    SCOPED_TRACE(p->Name);
    if (p->Kind == tkMethod) {
      EXPECT_EQ(p->GetMethod(back), p->GetMethod(d));
      EXPECT_NE(p->GetMethod(back).Code, nullptr);
    } else {
      EXPECT_EQ(GetPropText(back, p), GetPropText(d, p));
      if (p->HasDefault) {
        EXPECT_FALSE(IsDefaultPropValue(back, p)) << "not stored: " << text;
      }
    }
  }
  EXPECT_EQ(back->GLICD(), AnsiString("C:\\Drivers\\it's 3Dfx\\glide.dll"));
  EXPECT_EQ(back->GLColorBits(), -16);
  EXPECT_EQ(back->GLFlags(), d->GLFlags());
  EXPECT_EQ(back->TControl::Color(), clRed);
}

// The default of GLFlags is the constructor's value: an emptied set is written and read back
// empty, and a file that does not name GLFlags gives the three flags.
TEST_F(Streaming, GLFlagsDefaultIsTheConstructorsFlags) {
  const TGLFlags constructors = TGLFlags()
                                << f_DOUBLEBUFFER << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL;
  const struct {
    const char* name;
    TGLFlags flags;
    const char* line;
  } cases[] = {
      {"empty", TGLFlags(), "GLFlags = []"},
      {"constructor's", constructors, nullptr},
      {"one", TGLFlags() << f_GENERIC_FORMAT, "GLFlags = [f_GENERIC_FORMAT]"},
      {"two of the three", TGLFlags() << f_DRAW_TO_WINDOW << f_SUPPORT_OPENGL,
       "GLFlags = [f_DRAW_TO_WINDOW, f_SUPPORT_OPENGL]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete root;
    delete second;
    second = nullptr;
    root = NewRoot();
    NewDrevik(root)->SetGLFlags(c.flags);
    AnsiString text;
    TDrevik* back = RoundTrip(text);
    ASSERT_NE(back, nullptr);
    bool written = text.Pos("GLFlags") != 0;
    EXPECT_EQ(written, c.line != nullptr) << text;
    if (c.line) {
      EXPECT_NE(text.Pos(c.line), 0) << text;
    }
    EXPECT_EQ(back->GLFlags(), c.flags);
  }

  // Written by hand.
  const struct {
    const char* line;
    TGLFlags flags;
  } files[] = {{"", constructors},
               {"GLFlags = []", TGLFlags()},
               {"GLFlags = [f_STEREO]", TGLFlags() << f_STEREO}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.line);
    delete second;
    second = NewRoot();
    TextIntoComponent(AnsiString("object Form1: TForm\n  object Drevik1: TDrevik\n    ") + f.line +
                          "\n  end\nend\n",
                      second);
    auto* back = dynamic_cast<TDrevik*>(second->FindComponent("Drevik1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GLFlags(), f.flags);
  }
}

TEST_F(Streaming, ABadValueRaisesAndLeavesNothing) {
  for (const char* line :
       {"GLColorBits = 70000", "GLPixelType = pt_TYPE_BGR", "GLFlags = [f_NONE]",
        "ScreenSize3dfx = ss320x200", "OnGLPaint = NoSuchHandler", "OnGLPaint = DrevikError"}) {
    SCOPED_TRACE(line);
    EXPECT_THROW(
        TextIntoComponent(AnsiString("object Form1: TForm\n  object Drevik1: TDrevik\n    ") +
                              line + "\n  end\nend\n",
                          root),
        EFormFileError);
    EXPECT_EQ(root->ComponentCount(), 0);
  }
}

// TDrevik nested in TDrevik, a chain as deep as a form file holds, reads and is freed with its
// form; a file that reaches the limit names that line and creates no control.
TEST_F(Streaming, NestingBelowTheLimitReadsAndAtTheLimitNamesTheLineAndLeavesNothing) {
  for (const nested::Depth& d : nested::Depths) {
    SCOPED_TRACE(d.What);
    TComponent holder(nullptr);
    const std::string text = nested::Text("TForm", "TDrevik", d);
    if (d.Reads) {
      std::unique_ptr<TComponent> form(TextToComponent(text, &holder));
      EXPECT_EQ(form->ComponentCount(), d.Blocks - 1);
      auto* innermost = dynamic_cast<TDrevik*>(form->FindComponent(nested::Innermost(d)));
      ASSERT_NE(innermost, nullptr);
      int depth = 1;
      for (TControl* c = innermost->Parent(); c != form.get(); c = c->Parent()) ++depth;
      EXPECT_EQ(depth, d.Blocks - 1);
      EXPECT_FALSE(innermost->HandleAllocated());
      continue;
    }
    nested::ExpectRefusedAtTheLimit(text, holder, "TDrevik");
  }
}

}  // namespace

// ShareWith is written by the other control's name and resolved once the whole file is read, so
// it may name a control further down; a name that no component has fails on its line and
// leaves nothing behind.
TEST_F(Streaming, ShareWithIsResolvedAfterTheWholeFormAndAMissingNameFails) {
  const char* text =
      "object Form1: TForm\r\n"
      "  object Drevik1: TDrevik\r\n"
      "    ShareWith = Drevik2\r\n"
      "  end\r\n"
      "  object Drevik2: TDrevik\r\n"
      "  end\r\n"
      "end\r\n";
  second = NewRoot();
  TextIntoComponent(text, second);
  auto* first = dynamic_cast<TDrevik*>(second->FindComponent("Drevik1"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ShareWith(), second->FindComponent("Drevik2"));

  TForm* third = NewRoot();
  std::string bad = std::string(text).replace(std::string(text).find("= Drevik2"), 9, "= Nobody");
  try {
    TextIntoComponent(bad.c_str(), third);
    ADD_FAILURE() << "read";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, 3);
    EXPECT_NE(e.Message.Pos("no component named Nobody for ShareWith"), 0) << e.Message.StdString();
  }
  EXPECT_EQ(third->ComponentCount(), 0);
  delete third;
}

namespace {
// The text of a form named FormName that holds one TDrevik, Name, with the given property line.
std::string OneControlForm(const char* FormName, const char* Name, const char* Property = "") {
  std::string text =
      std::string("object ") + FormName + ": TForm\r\n  object " + Name + ": TDrevik\r\n";
  if (*Property) text += std::string("    ") + Property + "\r\n";
  return text + "  end\r\nend\r\n";
}

TForm* NamedForm(const char* Name) {
  auto* form = new TForm(nullptr);
  form->SetName(Name);
  return form;
}
}  // namespace

// A ShareWith naming a control of another form is written qualified by that form's name, and
// read back it is set once that form exists: at once when it is there already, else at the end
// of the read that brings it.
TEST_F(Streaming, ShareWithAcrossFormsIsWrittenQualifiedAndResolvedOnceTheFormExists) {
  std::unique_ptr<TForm> left(NamedForm("LeftForm")), right(NamedForm("RightForm"));
  auto* a = new TDrevik(left.get());
  a->SetName("A");
  a->SetParent(left.get());
  auto* b = new TDrevik(right.get());
  b->SetName("B");
  b->SetParent(right.get());
  a->SetShareWith(b);
  const std::string written = ComponentToText(left.get()).StdString();
  EXPECT_NE(written.find("\r\n    ShareWith = RightForm.B\r\n"), std::string::npos) << written;
  const std::string other = ComponentToText(right.get()).StdString();
  left.reset();
  right.reset();

  for (bool referringFirst : {true, false}) {
    SCOPED_TRACE(referringFirst ? "the referring form read first" : "the other form read first");
    std::unique_ptr<TForm> l(NamedForm("Spare")), r(NamedForm("Spare2"));
    std::unique_ptr<TForm>& first = referringFirst ? l : r;
    std::unique_ptr<TForm>& second = referringFirst ? r : l;
    TextIntoComponent((referringFirst ? written : other).c_str(), first.get());
    if (referringFirst) {
      EXPECT_EQ(dynamic_cast<TDrevik*>(l->FindComponent("A"))->ShareWith(), nullptr);
    }
    TextIntoComponent((referringFirst ? other : written).c_str(), second.get());
    auto* readA = dynamic_cast<TDrevik*>(l->FindComponent("A"));
    ASSERT_NE(readA, nullptr);
    EXPECT_EQ(readA->ShareWith(), r->FindComponent("B"));
    EXPECT_NO_THROW(CheckFormReferences());  // nothing waits any more
    EXPECT_EQ(ComponentToText(l.get()).StdString(), written);
  }
}

// The form named is never read: giving the waiting references up names the file and the line.
// A form that exists without the named control fails the read on that line, leaving nothing.
TEST_F(Streaming, ShareWithToAFormThatNeverComesIsAnErrorOnItsLine) {
  const std::string text = OneControlForm("Waiting", "A", "ShareWith = Absent.B");
  std::unique_ptr<TForm> waiting(NamedForm("Waiting"));
  TextIntoComponent(text.c_str(), waiting.get());
  try {
    CheckFormReferences();
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, 3);
    EXPECT_NE(e.Message.Pos("line 3: no form named Absent for ShareWith (Absent.B)"), 0)
        << e.Message.StdString();
  }
  EXPECT_NO_THROW(CheckFormReferences());  // given up once
  // A form of that name read later finds nothing waiting.
  std::unique_ptr<TForm> absent(NamedForm("Absent"));
  TextIntoComponent(OneControlForm("Absent", "B").c_str(), absent.get());
  EXPECT_EQ(dynamic_cast<TDrevik*>(waiting->FindComponent("A"))->ShareWith(), nullptr);

  std::unique_ptr<TForm> wrong(NamedForm("Wrong"));
  try {
    TextIntoComponent(OneControlForm("Wrong", "A", "ShareWith = Absent.Nobody").c_str(),
                      wrong.get());
    ADD_FAILURE() << "read";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, 3);
    EXPECT_NE(e.Message.Pos("form Absent has no component named Nobody for ShareWith"), 0)
        << e.Message.StdString();
  }
  EXPECT_EQ(wrong->ComponentCount(), 0);

  // A waiting control that is destroyed takes its reference with it.
  std::unique_ptr<TForm> gone(NamedForm("Gone"));
  TextIntoComponent(OneControlForm("Gone", "A", "ShareWith = Later.B").c_str(), gone.get());
  gone.reset();
  EXPECT_NO_THROW(CheckFormReferences());
}

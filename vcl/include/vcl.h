// VCL35: a small visual component framework on Win32, the runtime package vcl35.dll.
//
// Properties are getter/setter pairs (Width() / SetWidth(int)); so are events (OnMouseDown() /
// SetOnMouseDown(...)), closures that the control calls only when assigned.
//
// A component class of one's own:
//
//   VCL_ENUM(TDialStyle, dsRound, dsSquare, dsNotched)           // one byte, named values
//   typedef Set<TDialStyle, dsRound, dsNotched> TDialStyles;      // a set of them
//   VCL_EVENT_TYPE(TTurnEvent, TObject* Sender, int Position)     // an event type
//
//   class TMyControl : public TWinControl {
//     VCL_CLASS(TMyControl, TWinControl)       // metaclass, ClassType(), `inherited`
//     explicit TMyControl(TComponent* AOwner);  // the constructor streaming calls
//     short Ticks() const;  void SetTicks(const short Value);
//     TTurnEvent OnTurn() const { return FOnTurn; }
//     void SetOnTurn(TTurnEvent Value) { FOnTurn = Value; }
//     ...
//   protected:
//     void CreateParams(TCreateParams& Params) override;  // call inherited::CreateParams first
//   public:
//     void WndProc(TMessage& Message) override;           // end with inherited::WndProc
//   private:
//     TTurnEvent FOnTurn;
//   };
//
//   // in exactly one .cpp: the published properties, in order (see typinfo.h)
//   VCL_BEGIN_CLASS(TMyControl)
//     VCL_PROP(Caption, Caption, SetCaption)                    // no default: always stored
//     VCL_PROP_DEFAULT(Ticks, Ticks, SetTicks, 12)
//     VCL_PROP_DEFAULT(Styles, Styles, SetStyles, TDialStyles() << dsRound)
//     VCL_PROP_DEFAULT(Visible, Visible, SetVisible, true)      // an inherited one, published
//     VCL_PROP(OnTurn, OnTurn, SetOnTurn)                       // an event, by its accessors
//   VCL_END_CLASS
//   // classes without published properties of their own: VCL_DEFINE_CLASS(TFoo)
//
//   RegisterClass(TMyControl::StaticClass());                 // form files can create it
//   RegisterComponents("Samples", {TMyControl::StaticClass(), TMyList::StaticClass()});
//
// Events:  ctl->SetOnMouseDown(Bind<&TMyForm::MouseDown>(form));  if (FOnTurn) FOnTurn(this, 3);
//
// Windows: Handle() creates the control's window through CreateParams; VclWindowProc
// dispatches every message to the control's WindowProc, which is WndProc unless assigned. Form files: filer.h. Packages: packages.h.
// High DPI: Screen, PixelsPerInch and Scaled in forms.h, ScaleBy and ScaleValue in controls.h.
#pragma once

// The units, each standing only on those before it.
#include "vcl/system.h"
#include "vcl/sysutils.h"
#include "vcl/typinfo.h"
#include "vcl/classes.h"
#include "vcl/filer.h"
#include "vcl/packages.h"
#include "vcl/graphics.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/extctrls.h"

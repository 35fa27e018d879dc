object Form1: TForm1
  TextHeight = 6
  object Outer: TMemo
    Left = 3
    Width = 50
    ParentFont = False
    Font.Height = -19
    object Memo1: TMemo
      Align = alClient
      object Inner: TTimer
        Interval = 1
      end
    end
  end
  object Timer1: TTimer
    Interval = 500
    Enabled = True
    OnTimer = Timer1Timer
  end
end

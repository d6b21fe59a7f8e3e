<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AddressOpener</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>无法打开浏览器，请复制下面的地址到浏览器中打开：
%1</source>
        <translation>No browser could be opened. Copy this address into a browser:
%1</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无法打开文件管理器，请手动打开下面的文件夹：
%1</source>
        <translation>No file manager could be opened. Please open this folder yourself:
%1</translation>
    </message>
</context>
<context>
    <name>AnnouncementPage</name>
    <message>
        <source>传输列表</source>
        <translation>Transfers</translation>
    </message>
</context>
<context>
    <name>CancelChargeReply</name>
    <message>
        <source>任务当前费用计算失败，订单记录无法获取</source>
        <translation>The task&apos;s current fee could not be computed: the order record is not available</translation>
    </message>
    <message>
        <source>任务当前费用计算失败，集群不可用</source>
        <translation>The task&apos;s current fee could not be computed: the cluster is not available</translation>
    </message>
    <message>
        <source>任务当前费用计算失败，集群返回信息有误</source>
        <translation>The task&apos;s current fee could not be computed: the cluster answered wrongly</translation>
    </message>
    <message>
        <source>任务当前费用计算失败，子任务渲染完成</source>
        <translation>The task&apos;s current fee could not be computed: the sub-job has finished rendering</translation>
    </message>
</context>
<context>
    <name>CommonFunc</name>
    <message>
        <source>路径为空无法创建！</source>
        <translation>The path is empty and cannot be created!</translation>
    </message>
    <message>
        <source>路径：</source>
        <translation>Path: </translation>
    </message>
    <message>
        <source> 无法创建！</source>
        <translation> cannot be created!</translation>
    </message>
</context>
<context>
    <name>CtrlMainWindow</name>
    <message>
        <source>文件已经加入下载列表，您可以在下载列表中查看下载进度。</source>
        <translation>The file was added to the download list, where you can follow its progress.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>已经在下载列表中！<byte value="xd"/>
请耐心等待下载结束。</source>
        <translation> is already in the download list!<byte value="xd"/>
Please wait until the download ends.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>订单文件已经加入上传列表，您可以在上传列表中查看上传进度。</source>
        <translation>The order&apos;s files were added to the upload list, where you can follow their progress.</translation>
    </message>
    <message>
        <source>您的渲染币不足，订单提交失败，去充值？</source>
        <translation>Not enough render coins: the order was not submitted. Recharge now?</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请提交大于%1帧的动画任务</source>
        <translation>Please submit an animation job of more than %1 frames</translation>
    </message>
    <message>
        <source>生成订单失败（错误码%1）</source>
        <translation>The order could not be created (error code %1)</translation>
    </message>
</context>
<context>
    <name>CtrlMsgCenter</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CtrlOrderDetail_online</name>
    <message>
        <source>订单详情:[%1]%2</source>
        <translation>Order detail: [%1] %2</translation>
    </message>
    <message>
        <source>获取订单详情失败</source>
        <translation>The order detail could not be read.</translation>
    </message>
</context>
<context>
    <name>CtrlOrderList_online</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>删除订单记录失败：%1</source>
        <translation>The order records could not be deleted: %1</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>CtrlSkyDrive_online</name>
    <message>
        <source>文件已经加入下载列表，您可以在下载列表中查看下载进度。</source>
        <translation>The file was added to the download list, where you can follow its progress.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>已经在下载列表中！<byte value="xd"/>
请耐心等待下载结束。</source>
        <translation> is already in the download list!<byte value="xd"/>
Please wait until the download ends.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>CtrlSubJobList_offline</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>取消子任务渲染失败，错误码（%1）</source>
        <translation>Cancelling the subjob failed, error code (%1)</translation>
    </message>
    <message>
        <source>取消子任务渲染失败</source>
        <translation>Cancelling the subjob failed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CtrlSubJobList_online</name>
    <message>
        <source>队列中：</source>
        <translation>Queued: </translation>
    </message>
    <message>
        <source>  渲染中：</source>
        <translation>  Rendering: </translation>
    </message>
    <message>
        <source>  渲染暂停：</source>
        <translation>  Paused: </translation>
    </message>
    <message>
        <source>  已完成：</source>
        <translation>  Finished: </translation>
    </message>
    <message>
        <source>  渲染失败：</source>
        <translation>  Failed: </translation>
    </message>
    <message>
        <source>  已取消：</source>
        <translation>  Cancelled: </translation>
    </message>
    <message>
        <source>  总帧数：</source>
        <translation>  Frames: </translation>
    </message>
</context>
<context>
    <name>CtrlUploadProjectFile</name>
    <message>
        <source>……还有%1个</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>以下链接指向所选文件夹之外的文件，未上传到%1：</source>
        <translation>These links point to files outside the chosen folder and were not uploaded to %1:</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DataBase</name>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>标题栏</source>
        <translation>Title bar</translation>
    </message>
    <message>
        <source>搜索线下订单</source>
        <translation>Search offline orders</translation>
    </message>
    <message>
        <source>关于客户端</source>
        <translation>About the client</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>DialogFlyPic</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
<context>
    <name>DiskDownloads</name>
    <message>
        <source>文件已经加入下载列表，您可以在下载列表中查看下载进度。</source>
        <translation>The file was added to the download list, where you can follow its progress.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>已经在下载列表中！<byte value="xd"/>
请耐心等待下载结束。</source>
        <translation> is in the download list already!<byte value="xd"/>
Please wait for its download to finish.</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>FileDownloadTable</name>
    <message>
        <source>加入到表中，%1</source>
        <translation>Added to the list, %1</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>FormAbout</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>版本：V%1</source>
        <translation>Version: V%1</translation>
    </message>
    <message>
        <source>云渲染客户端</source>
        <translation>Cloud rendering client</translation>
    </message>
</context>
<context>
    <name>FormAddBatch</name>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>批次不能重复！</source>
        <translation>Batch names must not repeat!</translation>
    </message>
    <message>
        <source>批次名称不能为空！</source>
        <translation>The batch name must not be empty!</translation>
    </message>
    <message>
        <source>批次只能由数字组成，且最大长度为15！</source>
        <translation>A batch name is made of digits only, at most 15 of them!</translation>
    </message>
</context>
<context>
    <name>FormAddress</name>
    <message>
        <source>自助网盘</source>
        <translation>Web disk</translation>
    </message>
</context>
<context>
    <name>FormAddress_offline</name>
    <message>
        <source>线下项目</source>
        <translation>Offline project</translation>
    </message>
</context>
<context>
    <name>FormAlipay</name>
    <message>
        <source>渲染币不足，请扫码付款</source>
        <translation>Not enough render coins, please scan the code to pay</translation>
    </message>
    <message>
        <source>¥0</source>
        <translation>¥0</translation>
    </message>
    <message>
        <source>支付成功</source>
        <translation>Payment successful</translation>
    </message>
    <message>
        <source>请重新提交任务
%1秒后自动关闭</source>
        <translation>Please submit the job again
Closing in %1 s</translation>
    </message>
    <message>
        <source>网站充值享更多优惠&gt;</source>
        <translation>Recharge on the web site for more offers &gt;</translation>
    </message>
    <message>
        <source>¥%1</source>
        <translation>¥%1</translation>
    </message>
</context>
<context>
    <name>FormBatchAdded</name>
    <message>
        <source>请输入新增的批次名，批次名只能为15个字符以内
的数字</source>
        <translation>Enter the new batch name: digits only,
at most 15 of them</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>批次不能为空</source>
        <translation>Enter a batch name</translation>
    </message>
    <message>
        <source>该批次已存在</source>
        <translation>This batch exists already</translation>
    </message>
    <message>
        <source>批次只能由数字组成，且最大长度为15！</source>
        <translation>A batch name is digits only, at most 15!</translation>
    </message>
    <message>
        <source>保存成功！</source>
        <translation>Saved!</translation>
    </message>
    <message>
        <source>保存失败！</source>
        <translation>Saving failed!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>保存批次失败：服务器的应答无法读取</source>
        <translation>The batch was not saved: the server&apos;s answer could not be read</translation>
    </message>
    <message>
        <source>保存批次没有应答，请重试</source>
        <translation>The server did not answer the batch save. Please try again</translation>
    </message>
</context>
<context>
    <name>FormCancelOrderCharge</name>
    <message>
        <source>取消扣费</source>
        <translation>Cancellation charge</translation>
    </message>
    <message>
        <source>任务名称：</source>
        <translation>Task name:</translation>
    </message>
    <message>
        <source>预估扣费：0.0（实际扣费可能与预估扣费有0.2误差）</source>
        <translation>Estimated charge: 0.0 (the actual charge may differ from the estimate by 0.2)</translation>
    </message>
    <message>
        <source>取消扣费规则</source>
        <translation>Cancellation charge rules</translation>
    </message>
    <message>
        <source>1.开始渲染后，取消任务将根据您的渲染进度扣除一定费用，最低为当前渲染帧费用的10%
</source>
        <translation>1. After rendering starts, cancelling costs part of the fee by
progress: at least 10% of the fee of the frames rendered so far</translation>
    </message>
    <message>
        <source>2.因为Korvane导致的渲染问题请联系客服取消，不收取任何费用</source>
        <translation>2. Rendering problems caused by Korvane are cancelled free of charge by customer service</translation>
    </message>
    <message>
        <source>确认取消</source>
        <translation>Cancel it</translation>
    </message>
    <message>
        <source>继续渲染</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>1.开始渲染后，取消任务将根据您的渲染进度扣除一定费用，最低为当前渲染帧费
用的10%</source>
        <translation>1. After rendering starts, cancelling costs part of the fee by
progress: at least 10% of the fee of the frames rendered so far</translation>
    </message>
    <message>
        <source>2.因为Korvane导致的渲染问题请&lt;a href = &apos;%1&apos;&gt;联系客服&lt;/a&gt;取消，不收取任何费用</source>
        <translation>2. Rendering problems caused by Korvane are cancelled free of charge: &lt;a href = &apos;%1&apos;&gt;contact customer service&lt;/a&gt;</translation>
    </message>
    <message>
        <source>任务名称：%1</source>
        <translation>Task name: %1</translation>
    </message>
    <message>
        <source>预估扣除渲染币：%1（实际扣除渲染币可能与预估扣除渲染币有%2误差）</source>
        <translation>Estimated render coins: %1 (the actual deduction may differ from the estimate by %2)</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>请先登录QQ后再试！</source>
        <translation>Please log in to QQ first, then try again!</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>FormCancelReason</name>
    <message>
        <source>取消原因</source>
        <translation>Cancellation reason</translation>
    </message>
    <message>
        <source>您取消任务的原因</source>
        <translation>Why did you cancel the task?</translation>
    </message>
    <message>
        <source>请至少选择一个原因</source>
        <translation>Choose at least one reason</translation>
    </message>
    <message>
        <source>请给我们留言帮助我们更好地改进</source>
        <translation>Leave us a message to help us improve</translation>
    </message>
    <message>
        <source>不再询问我原因</source>
        <translation>Do not ask me again</translation>
    </message>
    <message>
        <source>提交文字应少于140个字</source>
        <translation>At most 140 characters</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>您输入的字符含有&amp;lt;script&amp;gt;非法字符，确认是否提交？</source>
        <translation>Your text contains the illegal characters &amp;lt;script&amp;gt;. Submit it anyway?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>FormChangeDownloadPath_LessDiskFreeSpace</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;当前下载路径的剩余磁盘空间不足，请更换新的下载路径！&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;There is not enough free disk space at the current download path. Please choose another download path!&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选择目录</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>该目录不存在，请重新选择！</source>
        <translation>This folder does not exist, please choose again!</translation>
    </message>
    <message>
        <source>该目录无法写入，请重新选择！</source>
        <translation>This folder cannot be written to, please choose again!</translation>
    </message>
    <message>
        <source>下载路径保存失败，请重试！</source>
        <translation>The download path could not be saved, please try again!</translation>
    </message>
</context>
<context>
    <name>FormCheckBox</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>FormContinueOrCancel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>继续渲染</source>
        <translation>Continue rendering</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>Cancel rendering</translation>
    </message>
</context>
<context>
    <name>FormCreateMayaProjectJob</name>
    <message>
        <source>无法读取所选的Excel文件！</source>
        <translation>The chosen Excel file cannot be read!</translation>
    </message>
    <message>
        <source>当前没有可供导入的参数！</source>
        <translation>There are no parameters to import!</translation>
    </message>
    <message>
        <source>%1行，%2列文件名不能为空！</source>
        <translation>Row %1, column %2: the file name must not be empty!</translation>
    </message>
    <message>
        <source>%1行，%2列帧数不能为空！</source>
        <translation>Row %1, column %2: the frames must not be empty!</translation>
    </message>
    <message>
        <source>%1行，%2列帧数格式错误！</source>
        <translation>Row %1, column %2: the frames are not well formed!</translation>
    </message>
    <message>
        <source>%1行，%2列输入格式不正确或已超过10帧！</source>
        <translation>Row %1, column %2: the input is not well formed or has more than 10 frames!</translation>
    </message>
    <message>
        <source>%1行，%2列优先帧不包含在帧数中，请修改！</source>
        <translation>Row %1, column %2: a priority frame is not among the frames, please change it!</translation>
    </message>
    <message>
        <source>导入参数成功</source>
        <translation>Parameters imported</translation>
    </message>
    <message>
        <source>项目名称：</source>
        <translation>Project:</translation>
    </message>
    <message>
        <source>批次：</source>
        <translation>Batch:</translation>
    </message>
    <message>
        <source>新增批次</source>
        <translation>New batch</translation>
    </message>
    <message>
        <source>任务类型：</source>
        <translation>Job type:</translation>
    </message>
    <message>
        <source>试渲</source>
        <translation>Test render</translation>
    </message>
    <message>
        <source>渲染</source>
        <translation>Render</translation>
    </message>
    <message>
        <source>软件版本：</source>
        <translation>Maya version:</translation>
    </message>
    <message>
        <source>导入参数：</source>
        <translation>Parameters:</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>层名：</source>
        <translation>Layers:</translation>
    </message>
    <message>
        <source>（若输入多个层名用英文逗号隔开）</source>
        <translation>(separate several layers with commas)</translation>
    </message>
    <message>
        <source>设置优先渲染帧</source>
        <translation>Set priority frames</translation>
    </message>
    <message>
        <source>            （填写多帧请用英文逗号隔开，最多填写10帧）</source>
        <translation>            (separate frames with commas, at most 10 frames)</translation>
    </message>
    <message>
        <source>完成后自动渲染剩余帧</source>
        <translation>Then render the remaining frames</translation>
    </message>
    <message>
        <source>完成后暂停</source>
        <translation>Then pause</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>从Excel导入</source>
        <translation>Import from Excel</translation>
    </message>
    <message>
        <source>导入Excel文件参数</source>
        <translation>Import parameters from an Excel file</translation>
    </message>
    <message>
        <source>Excel Files(*.xls *.xlsx *.et)</source>
        <translation>Excel Files(*.xls *.xlsx *.et)</translation>
    </message>
    <message>
        <source>当前项目还没有批次，请新建批次！</source>
        <translation>This project has no batch yet, please add one!</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>请导入excel参数后再提交任务</source>
        <translation>Please import the Excel parameters before committing</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>表格中的%1行任务超过一次提交所能携带的数据量（第%2行起放不下），请分成几个表格提交！</source>
        <translation>The %1 job rows of the sheet are more than one commit can carry (from row %2 on they do not fit). Split them over several sheets.</translation>
    </message>
    <message>
        <source>表格中的任务超过%1行，超过一次提交所能携带的行数，请分成几个表格提交！</source>
        <translation>The sheet holds more than %1 job rows, more than one commit can carry. Split them over several sheets.</translation>
    </message>
    <message>
        <source>读取中…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>所选的Excel文件已损坏：其中的内容比文件自身记录的大小更多，无法导入！</source>
        <translation>The selected Excel file is damaged: it holds more than the file itself records, so it cannot be imported.</translation>
    </message>
    <message>
        <source>所选的Excel文件中的内容超出了表格所能容纳的范围（单元格的数量或长度、嵌套的层数或解压后的大小），无法导入！</source>
        <translation>The selected Excel file holds more than a worksheet can (too many or too long cells, too deep nesting, or too large once unpacked), so it cannot be imported.</translation>
    </message>
</context>
<context>
    <name>FormCreateProjectJob</name>
    <message>
        <source>项目名称：</source>
        <translation>Project:</translation>
    </message>
    <message>
        <source>批次：</source>
        <translation>Batch:</translation>
    </message>
    <message>
        <source>新增批次</source>
        <translation>Add batch</translation>
    </message>
    <message>
        <source>任务类型：</source>
        <translation>Job type:</translation>
    </message>
    <message>
        <source>试渲</source>
        <translation>Test render</translation>
    </message>
    <message>
        <source>渲染</source>
        <translation>Render</translation>
    </message>
    <message>
        <source>软件版本：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>设置相机：</source>
        <translation>Cameras:</translation>
    </message>
    <message>
        <source>渲染类型：</source>
        <translation>Render type:</translation>
    </message>
    <message>
        <source>效果图</source>
        <translation>Still image</translation>
    </message>
    <message>
        <source>动画</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>设置最大分布式渲染节点数（数值设置过高可能会占
用您其他渲染任务的资源）</source>
        <translation>Set the maximum number of distributed render
nodes (a high value may take resources
from your other jobs)</translation>
    </message>
    <message>
        <source>设置优先渲染帧</source>
        <translation>Set priority frames</translation>
    </message>
    <message>
        <source>完成后自动渲染剩余帧</source>
        <translation>Render the remaining frames afterwards</translation>
    </message>
    <message>
        <source>完成后暂停</source>
        <translation>Pause afterwards</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>若设置多个相机，请用英文逗号隔开</source>
        <translation>Cameras, comma-separated</translation>
    </message>
    <message>
        <source>多帧请用英文逗号隔开，最多填写10帧</source>
        <translation>Frames, comma-separated (10 at most)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>当前项目还没有批次，请新建批次！</source>
        <translation>This project has no batch yet. Please add a batch first!</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>任务单下设置的最大分布式节点数不能小于3！</source>
        <translation>The maximum number of distributed nodes cannot be below 3!</translation>
    </message>
    <message>
        <source>请输入优先渲染帧！</source>
        <translation>Please enter the priority frames!</translation>
    </message>
    <message>
        <source>输入格式不正确或已超过10帧！</source>
        <translation>Wrong format or more than 10 frames!</translation>
    </message>
    <message>
        <source>2009</source>
        <translation>2009</translation>
    </message>
    <message>
        <source>2010</source>
        <translation>2010</translation>
    </message>
    <message>
        <source>2011</source>
        <translation>2011</translation>
    </message>
    <message>
        <source>2012</source>
        <translation>2012</translation>
    </message>
    <message>
        <source>2013</source>
        <translation>2013</translation>
    </message>
    <message>
        <source>2014</source>
        <translation>2014</translation>
    </message>
    <message>
        <source>2015</source>
        <translation>2015</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>FormDelOrderRecord</name>
    <message>
        <source>删除订单记录</source>
        <translation>Delete order records</translation>
    </message>
    <message>
        <source>确定删除该任务？</source>
        <translation>Delete this task?</translation>
    </message>
    <message>
        <source>同时删除网盘中的结果文件</source>
        <translation>Also delete the result files on the web disk</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FormDownloading</name>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>下载进度</source>
        <translation>Download progress</translation>
    </message>
    <message>
        <source>网速</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>下载状态</source>
        <translation>Download state</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>FormJobList_offline</name>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>查看子任务</source>
        <translation>Subjobs</translation>
    </message>
    <message>
        <source>打开本地目录</source>
        <translation>Open local folder</translation>
    </message>
    <message>
        <source>一键重渲</source>
        <translation>Re-render failed</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>Cancel rendering</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>订单调度</source>
        <translation>Order dispatch</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>任务状态：</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>待渲染</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>渲染中</source>
        <translation>Rendering</translation>
    </message>
    <message>
        <source>渲染成功</source>
        <translation>Rendered</translation>
    </message>
    <message>
        <source>失败/异常</source>
        <translation>Failed/abnormal</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>筛选</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>任务单号</source>
        <translation>Job no.</translation>
    </message>
    <message>
        <source>任务名称</source>
        <translation>Job name</translation>
    </message>
    <message>
        <source>提交人：</source>
        <translation>Submitter:</translation>
    </message>
    <message>
        <source>提交时间：</source>
        <translation>Submitted:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>订单号</source>
        <translation>Order no.</translation>
    </message>
    <message>
        <source>所属批次</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>任务状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>成功/失败/取消/总帧数</source>
        <translation>Done/fail/cancel/all</translation>
    </message>
    <message>
        <source>已下载</source>
        <translation>Fetched</translation>
    </message>
    <message>
        <source>提交人</source>
        <translation>By</translation>
    </message>
    <message>
        <source>提交时间</source>
        <translation>Submitted</translation>
    </message>
    <message>
        <source>准备中</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>准备失败</source>
        <translation>Preparation failed</translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>部分失败</source>
        <translation>Partly failed</translation>
    </message>
    <message>
        <source>渲染失败</source>
        <translation>Render failed</translation>
    </message>
    <message>
        <source>任务异常</source>
        <translation>Abnormal</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消订单</source>
        <translation>Cancel order</translation>
    </message>
    <message>
        <source>取消渲染会自动结束任务，重新渲染需要发起新的订单。确定取消渲染吗？</source>
        <translation>Cancelling ends the job; rendering it again needs a new order. Cancel rendering?</translation>
    </message>
    <message>
        <source>查看详情</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>确定取消订单吗？</source>
        <translation>Cancel this order?</translation>
    </message>
    <message>
        <source>内部错误码：ERR%1%2%3</source>
        <translation>Internal error code: ERR%1%2%3</translation>
    </message>
</context>
<context>
    <name>FormLoginByOtherMsg</name>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FormMsgCenter</name>
    <message>
        <source>消息类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>共0条记录，每页0条，共0页</source>
        <translation>Records: 0, per page: 0, pages: 0</translation>
    </message>
    <message>
        <source>Korvane•Lumeno渲版</source>
        <translation>Korvane • Lumeno Render edition</translation>
    </message>
    <message>
        <source>Korvane</source>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>%1消息</source>
        <translation>%1 Message</translation>
    </message>
    <message>
        <source>你确定要删除该条消息吗？</source>
        <translation>Are you sure you want to delete this message?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1提示</source>
        <translation>%1Notice</translation>
    </message>
    <message>
        <source>确定要删除这些消息吗？</source>
        <translation>Delete these messages?</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>您当前没有选择任何需要删除的消息！</source>
        <translation>You have not selected any message to delete!</translation>
    </message>
</context>
<context>
    <name>FormMyProgress</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>上传异常</source>
        <translation>Upload failed</translation>
    </message>
</context>
<context>
    <name>FormMySettings</name>
    <message>
        <source>未找到3ds Max或Maya</source>
        <translation>No 3ds Max or Maya found</translation>
    </message>
    <message>
        <source>检测中...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>插件列表</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>自动清理天数：</source>
        <translation>Clean up automatically after (days):</translation>
    </message>
    <message>
        <source>插件：</source>
        <translation>Plug-in:</translation>
    </message>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>未安装</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set successfully</translation>
    </message>
    <message>
        <source>“自动清理天数”设置失败</source>
        <translation>Setting the automatic clean-up days failed</translation>
    </message>
    <message>
        <source>“自动清理天数”查询失败</source>
        <translation>Querying the automatic clean-up days failed</translation>
    </message>
    <message>
        <source>错误信息</source>
        <translation>Error message</translation>
    </message>
    <message>
        <source>结果路径</source>
        <translation>Result path</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>网盘设置：</source>
        <translation>Web disk settings:</translation>
    </message>
    <message>
        <source>定期删除渲染源文件及结果文件</source>
        <translation>Delete render source files and result files periodically</translation>
    </message>
    <message>
        <source>每3天清理一次</source>
        <translation>Clean up every 3 days</translation>
    </message>
    <message>
        <source>每7天清理一次</source>
        <translation>Clean up every 7 days</translation>
    </message>
    <message>
        <source>每15天清理一次</source>
        <translation>Clean up every 15 days</translation>
    </message>
    <message>
        <source>每30天清理一次</source>
        <translation>Clean up every 30 days</translation>
    </message>
    <message>
        <source>渲染结果自动推送（推荐）                        </source>
        <translation>Push results automatically (recommended)</translation>
    </message>
    <message>
        <source>启动设置</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>开机自动启动Korvane客户端</source>
        <translation>Start the Korvane client automatically</translation>
    </message>
    <message>
        <source>插件设置</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>检测插件</source>
        <translation>Check plug-ins</translation>
    </message>
    <message>
        <source>查看插件列表</source>
        <translation>View plug-in list</translation>
    </message>
    <message>
        <source>插件检测正常    </source>
        <translation>Plug-ins are fine    </translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选择目录</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>您今后渲染任务的结果文件将不会被推送，确认关闭自动推送吗？</source>
        <translation>The result files of your render jobs will no longer be pushed to you. Turn automatic push off?</translation>
    </message>
    <message>
        <source>关闭推送</source>
        <translation>Turn push off</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>正在保存设置。。。</source>
        <translation>Saving settings...</translation>
    </message>
    <message>
        <source>下载路径</source>
        <translation>Download path</translation>
    </message>
    <message>
        <source>开机自启动</source>
        <translation>Start with Windows</translation>
    </message>
    <message>
        <source>渲染结果自动推送</source>
        <translation>Automatic push of render results</translation>
    </message>
    <message>
        <source>“下载路径”、“开机自启动”、“渲染结果自动推送”设置成功。</source>
        <translation>&quot;Download path&quot;, &quot;Start with Windows&quot; and &quot;Automatic push of render results&quot; were saved.</translation>
    </message>
    <message>
        <source>%1设置失败，请检查配置文件夹是否可写。</source>
        <translation>%1 could not be saved. Please check that the settings folder is writable.</translation>
    </message>
    <message>
        <source>插件检测正常</source>
        <translation>Plug-ins are fine</translation>
    </message>
    <message>
        <source>插件已经全部添加</source>
        <translation>All plug-ins added</translation>
    </message>
    <message>
        <source>已修复插件</source>
        <translation>Plug-ins repaired</translation>
    </message>
    <message>
        <source>插件更新失败</source>
        <translation>Plug-in update failed</translation>
    </message>
</context>
<context>
    <name>FormNetCheck</name>
    <message>
        <source>ping 已结束（退出码 %1）</source>
        <translation>ping ended (exit code %1)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>无法启动 ping：%1</source>
        <translation>ping could not be started: %1</translation>
    </message>
    <message>
        <source>服务器地址不合法：%1</source>
        <translation>Not a valid server address: %1</translation>
    </message>
</context>
<context>
    <name>FormOrderDetail</name>
    <message>
        <source>订单详情</source>
        <translation>Order details</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Max任务</source>
        <translation>Max task</translation>
    </message>
    <message>
        <source>Maya任务</source>
        <translation>Maya task</translation>
    </message>
    <message>
        <source>任务类型：</source>
        <translation>Task type:</translation>
    </message>
    <message>
        <source>渲染文件：</source>
        <translation>Render file:</translation>
    </message>
    <message>
        <source>Maya</source>
        <translation>Maya</translation>
    </message>
    <message>
        <source>层：</source>
        <translation>Layer:</translation>
    </message>
    <message>
        <source>帧序列：</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>分辨率：</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>摄像机：</source>
        <translation>Cameras:</translation>
    </message>
    <message>
        <source>计费标准：</source>
        <translation>Billing:</translation>
    </message>
    <message>
        <source>按帧</source>
        <translation>Per frame</translation>
    </message>
    <message>
        <source>按效果图</source>
        <translation>Per still image</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>不使用光子，直接渲染</source>
        <translation>No photons, render directly</translation>
    </message>
    <message>
        <source>使用本地光子</source>
        <translation>Use local photon maps</translation>
    </message>
    <message>
        <source>先渲染光子，后渲染场景</source>
        <translation>Photons first, then the scene</translation>
    </message>
    <message>
        <source>渲染方式：</source>
        <translation>Render mode:</translation>
    </message>
    <message>
        <source>渲染类型：</source>
        <translation>Render type:</translation>
    </message>
    <message>
        <source>试渲</source>
        <translation>Test render</translation>
    </message>
    <message>
        <source>正式渲</source>
        <translation>Full render</translation>
    </message>
</context>
<context>
    <name>FormOrderList_online</name>
    <message>
        <source>任务名</source>
        <translation>Order name</translation>
    </message>
    <message>
        <source>订单号</source>
        <translation>Order no.</translation>
    </message>
    <message>
        <source>上传进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>渲染状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>成功/失败/放弃/总帧数</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>已下载</source>
        <translation>Fetched</translation>
    </message>
    <message>
        <source>费用</source>
        <translation>Cost</translation>
    </message>
    <message>
        <source>提交时间</source>
        <translation>Submitted</translation>
    </message>
    <message>
        <source>提交人</source>
        <translation>Submitted by</translation>
    </message>
    <message>
        <source>任务名/订单号</source>
        <translation>Search orders</translation>
    </message>
    <message>
        <source>查看子任务</source>
        <translation>Subjobs</translation>
    </message>
    <message>
        <source>打开本地目录</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除记录</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>渲染队列</source>
        <translation>Render queue</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>本周</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>全部状态</source>
        <translation>All states</translation>
    </message>
    <message>
        <source>上传中</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>等待渲染</source>
        <translation>Waiting to render</translation>
    </message>
    <message>
        <source>渲染中</source>
        <translation>Rendering</translation>
    </message>
    <message>
        <source>渲染完成</source>
        <translation>Rendered</translation>
    </message>
    <message>
        <source>渲染失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>传输列表</source>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>First</translation>
    </message>
    <message>
        <source>尾页</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>暂无任务</source>
        <translation>No jobs yet</translation>
    </message>
    <message>
        <source>待上传</source>
        <translation>Waiting to upload</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>上传中断</source>
        <translation>Upload interrupted</translation>
    </message>
    <message>
        <source>准备中</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>准备失败</source>
        <translation>Preparation failed</translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>渲染成功</source>
        <translation>Rendered</translation>
    </message>
    <message>
        <source>部分失败</source>
        <translation>Partly failed</translation>
    </message>
    <message>
        <source>任务异常</source>
        <translation>Job error</translation>
    </message>
    <message>
        <source>内部错误码：ERR</source>
        <translation>Internal error code: ERR</translation>
    </message>
    <message>
        <source>查看云端结果</source>
        <translation>Results on the web disk</translation>
    </message>
    <message>
        <source>查看任务详情</source>
        <translation>Order details</translation>
    </message>
</context>
<context>
    <name>FormPluginManage</name>
    <message>
        <source>检测中...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>已安装的3ds Max版本：</source>
        <translation>Installed 3ds Max versions:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>一键修复</source>
        <translation>Repair all</translation>
    </message>
    <message>
        <source>一键添加</source>
        <translation>Add all</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>检测到本地有%1渲染软件正在运行，请关闭后重试。</source>
        <translation>%1 is running on this computer. Please close it and retry.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>英文版</source>
        <translation> English</translation>
    </message>
    <message>
        <source>简体中文版</source>
        <translation> Simplified Chinese</translation>
    </message>
    <message>
        <source>Design英文版</source>
        <translation> Design English</translation>
    </message>
    <message>
        <source>Design简体中文版</source>
        <translation> Design Simplified Chinese</translation>
    </message>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>插件异常</source>
        <translation>Plug-in faulty</translation>
    </message>
    <message>
        <source>---成功修复</source>
        <translation>---Repaired the </translation>
    </message>
    <message>
        <source>插件</source>
        <translation> plug-in</translation>
    </message>
    <message>
        <source>---成功添加</source>
        <translation>---Added the </translation>
    </message>
    <message>
        <source>一键添加中...</source>
        <translation>Adding...</translation>
    </message>
    <message>
        <source>一键修复中...</source>
        <translation>Repairing...</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source> Design版</source>
        <translation> Design</translation>
    </message>
</context>
<context>
    <name>FormProjectDetail</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>包机</source>
        <translation>Dedicated nodes</translation>
    </message>
    <message>
        <source> (剩余：</source>
        <translation> (left: </translation>
    </message>
    <message>
        <source>天 </source>
        <translation> days, </translation>
    </message>
    <message>
        <source>节点数：</source>
        <translation>nodes: </translation>
    </message>
    <message>
        <source>定量</source>
        <translation>Fixed amount</translation>
    </message>
    <message>
        <source>核小时收费</source>
        <translation>Per core-hour</translation>
    </message>
    <message>
        <source>项目单号：</source>
        <translation>Project number:</translation>
    </message>
    <message>
        <source>项目名称：</source>
        <translation>Project name:</translation>
    </message>
    <message>
        <source>项目类型：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>计费模式：</source>
        <translation>Charging:</translation>
    </message>
    <message>
        <source>截止时间：</source>
        <translation>Closing date:</translation>
    </message>
</context>
<context>
    <name>FormProjectDrivers</name>
    <message>
        <source>添加驱动：</source>
        <translation>Add drive:</translation>
    </message>
    <message>
        <source>添加驱动</source>
        <translation>Add drive</translation>
    </message>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>云端驱动盘(</source>
        <translation>Cloud drive (</translation>
    </message>
    <message>
        <source>删除驱动</source>
        <translation>Delete drive</translation>
    </message>
    <message>
        <source>确定删除云端驱动盘(%1)吗？</source>
        <translation>Delete the cloud drive (%1)?</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>FormProjectJobAddress</name>
    <message>
        <source>项目单</source>
        <translation>Projects</translation>
    </message>
</context>
<context>
    <name>FormProjectJobSubjobAddress</name>
    <message>
        <source>项目单</source>
        <translation>Projects</translation>
    </message>
</context>
<context>
    <name>FormProject_TableItem</name>
    <message>
        <source>background-image:url(%1);border:1px solid #eceff4;</source>
        <translation>background-image:url(%1);border:1px solid #eceff4;</translation>
    </message>
    <message>
        <source>全部任务：%1</source>
        <translation>All jobs: %1</translation>
    </message>
    <message>
        <source>background-image:url(%1)</source>
        <translation>background-image:url(%1)</translation>
    </message>
    <message>
        <source>进行中</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>已结案</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>项目名称</source>
        <translation>Project name</translation>
    </message>
    <message>
        <source>项目号</source>
        <translation>Project number</translation>
    </message>
    <message>
        <source>项目开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>项目归属人</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>项目详情</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>全部任务：0</source>
        <translation>All jobs: 0</translation>
    </message>
    <message>
        <source>项目状态</source>
        <translation>Project state</translation>
    </message>
</context>
<context>
    <name>FormRecycle</name>
    <message>
        <source>回收站</source>
        <translation>Recycle bin</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>删除时间</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>正在刷新……</source>
        <translation>Refreshing…</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>您尚未选中要还原的文件。</source>
        <translation>You have not selected any file to restore.</translation>
    </message>
    <message>
        <source>你确定要还原选中文件吗？</source>
        <translation>Restore the selected files?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>你确定要彻底删除选中文件吗？</source>
        <translation>Delete the selected files for good?</translation>
    </message>
    <message>
        <source>你确定要还原该文件吗？</source>
        <translation>Restore this file?</translation>
    </message>
    <message>
        <source>你确定要彻底删除该文件吗？</source>
        <translation>Delete this file for good?</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>文件“%1”还原失败（状态 %2）。</source>
        <translation>The file &quot;%1&quot; could not be restored (state %2).</translation>
    </message>
</context>
<context>
    <name>FormRequestNewProject</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;如果您有新的项目需要申请，&lt;/p&gt;&lt;p&gt;请联系客服或者区域销售进行创建。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;If you need a new project,&lt;/p&gt;&lt;p&gt;please ask customer service or regional sales to create it.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Customer service</translation>
    </message>
    <message>
        <source>区域销售</source>
        <translation>Regional sales</translation>
    </message>
    <message>
        <source>请先登录QQ后再试！</source>
        <translation>Please log in to QQ first, then try again.</translation>
    </message>
    <message>
        <source>无法打开链接：%1</source>
        <translation>Cannot open the link: %1</translation>
    </message>
</context>
<context>
    <name>FormRerenderManual_Max</name>
    <message>
        <source>镜头名：</source>
        <translation>Camera:</translation>
    </message>
</context>
<context>
    <name>FormRerenderManual_Maya</name>
    <message>
        <source>层名：</source>
        <translation>Layer:</translation>
    </message>
</context>
<context>
    <name>FormSearchOfflineOrders</name>
    <message>
        <source>提交时间：</source>
        <translation>Submitted:</translation>
    </message>
    <message>
        <source>任务单号</source>
        <translation>Job no.</translation>
    </message>
    <message>
        <source>任务名称</source>
        <translation>Job name</translation>
    </message>
    <message>
        <source>所属批次：</source>
        <translation>Batch:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>任务状态：</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>待渲染</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>渲染中</source>
        <translation>Rendering</translation>
    </message>
    <message>
        <source>渲染成功</source>
        <translation>Rendered</translation>
    </message>
    <message>
        <source>失败/异常</source>
        <translation>Failed/abnormal</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>FormSelectFile</name>
    <message>
        <source>请选择一个文件</source>
        <translation>Please choose a file</translation>
    </message>
</context>
<context>
    <name>FormSelectFolder</name>
    <message>
        <source>请至少选择一个文件夹</source>
        <translation>Please tick at least one folder</translation>
    </message>
</context>
<context>
    <name>FormSkyDriveSearch</name>
    <message>
        <source>搜索文件</source>
        <translation>Search files</translation>
    </message>
</context>
<context>
    <name>FormSkyDrive_offline</name>
    <message>
        <source>渲染文件</source>
        <translation>Render files</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>提交任务</source>
        <translation>Commit job</translation>
    </message>
    <message>
        <source>传输列表</source>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Commit</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>您尚未选中要删除的文件。</source>
        <translation>You have not selected a file to delete.</translation>
    </message>
    <message>
        <source>你确定要删除选中的文件吗？</source>
        <translation>Delete the selected file?</translation>
    </message>
    <message>
        <source>你确定要删除选中的%1个文件吗？</source>
        <translation>Delete the %1 selected files?</translation>
    </message>
    <message>
        <source>删除文件夹：</source>
        <translation>Deleting the folder </translation>
    </message>
    <message>
        <source>删除文件：</source>
        <translation>Deleting the file </translation>
    </message>
    <message>
        <source>失败</source>
        <translation> failed</translation>
    </message>
    <message>
        <source>错误码</source>
        <translation>Error code </translation>
    </message>
    <message>
        <source>删除没有得到回复，以下文件未删除：<byte value="xd"/>
%1</source>
        <translation>The deletion got no answer; these files were not deleted:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>您同时选择了文件和文件夹，无法提交任务。</source>
        <translation>You selected files and folders together: no job can be committed.</translation>
    </message>
    <message>
        <source>您选择了非场景文件，无法提交任务。</source>
        <translation>You selected a file that is no scene: no job can be committed.</translation>
    </message>
    <message>
        <source>您的项目类型是maya，但是您选了max场景，无法提交任务。</source>
        <translation>This is a Maya project, but you selected a 3ds Max scene: no job can be committed.</translation>
    </message>
    <message>
        <source>您的项目类型是max，但是您选了maya场景，无法提交任务。</source>
        <translation>This is a 3ds Max project, but you selected a Maya scene: no job can be committed.</translation>
    </message>
    <message>
        <source>当前版本暂不支持通过maya模型文件提交任务，请返回上层目录选择文件夹提交。</source>
        <translation>This version cannot commit a job from a Maya scene file; go up and commit its folder instead.</translation>
    </message>
</context>
<context>
    <name>FormSkyDrive_offline_result</name>
    <message>
        <source>结果下载</source>
        <translation>Result download</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
</context>
<context>
    <name>FormSkyDrive_online</name>
    <message>
        <source>自助网盘</source>
        <translation>Self-service web disk</translation>
    </message>
    <message>
        <source>回收站</source>
        <translation>Recycle bin</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>暂无文件</source>
        <translation>No files yet</translation>
    </message>
    <message>
        <source>保留剩余时间：%1天</source>
        <translation>Kept for %1 more days</translation>
    </message>
    <message>
        <source>搜索订单&quot;</source>
        <translation>Search orders &quot;</translation>
    </message>
    <message>
        <source>(订单号,</source>
        <translation>(order number, </translation>
    </message>
    <message>
        <source>模糊)</source>
        <translation>fuzzy)</translation>
    </message>
    <message>
        <source>精确)</source>
        <translation>exact)</translation>
    </message>
    <message>
        <source>您尚未选中要下载的文件。</source>
        <translation>You have not selected any file to download.</translation>
    </message>
    <message>
        <source>以下文件的路径不安全，不会下载：<byte value="xd"/>
%1</source>
        <translation>These files have unsafe paths and will not be downloaded:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>FormSubJobList_offline</name>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>实时预览</source>
        <translation>Live preview</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>Cancel rendering</translation>
    </message>
    <message>
        <source>补帧</source>
        <translation>Re-render frames</translation>
    </message>
    <message>
        <source>渲染状态：</source>
        <translation>Render state:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>被取消的子任务将不再渲染。</source>
        <translation>Cancelled subjobs will not be rendered.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消子任务</source>
        <translation>Cancel subjobs</translation>
    </message>
</context>
<context>
    <name>FormSubJobList_online</name>
    <message>
        <source>实时预览</source>
        <translation>Live preview</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>Cancel rendering</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消子任务失败</source>
        <translation>Cancelling the subjob failed</translation>
    </message>
    <message>
        <source>取消子任务失败:%1</source>
        <translation>Cancelling the subjob failed: %1</translation>
    </message>
    <message>
        <source><byte value="xd"/>
是否刷新子任务列表？</source>
        <translation><byte value="xd"/>
Refresh the subjob list?</translation>
    </message>
    <message>
        <source>Korvane提示</source>
        <translation>Korvane notice</translation>
    </message>
</context>
<context>
    <name>FormSubJobPreview</name>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>FormTaskArrangement</name>
    <message>
        <source>任务调度</source>
        <translation>Task scheduling</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>置底</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>渲染中的任务：</source>
        <translation>Orders being rendered:</translation>
    </message>
    <message>
        <source>订单号</source>
        <translation>Order number</translation>
    </message>
    <message>
        <source>任务名</source>
        <translation>Task name</translation>
    </message>
    <message>
        <source>提交时间</source>
        <translation>Submitted</translation>
    </message>
    <message>
        <source>提交人</source>
        <translation>Submitted by</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>FormTransferComplete</name>
    <message>
        <source>删除记录</source>
        <translation>Delete records</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>FormUploadProjectFile</name>
    <message>
        <source>当前项目：</source>
        <translation>Current project: </translation>
    </message>
    <message>
        <source>上传文件：</source>
        <translation>Files to upload:</translation>
    </message>
    <message>
        <source>将文件拖拽到下面方框之中即可</source>
        <translation>Drag files into the box below</translation>
    </message>
    <message>
        <source>上传文件列表：</source>
        <translation>Upload list:</translation>
    </message>
    <message>
        <source>上传路径：“上传路径”就是文件的网盘路径，请仔细核对，再点击上传！</source>
        <translation>Upload path: the “upload path” is where the files go on the web disk. Check it carefully before you click Upload!</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已在列表中，未重复添加：%1</source>
        <translation>Already in the list, not added again: %1</translation>
    </message>
    <message>
        <source>文件不存在，未添加：%1</source>
        <translation>Not found, not added: %1</translation>
    </message>
</context>
<context>
    <name>LineEditPassword</name>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>大写已锁定</source>
        <translation>Caps Lock is on</translation>
    </message>
</context>
<context>
    <name>ListStatusRow</name>
    <message>
        <source>正在刷新……</source>
        <translation>Refreshing...</translation>
    </message>
    <message>
        <source>没有查询到符合条件的记录</source>
        <translation>No records match the search</translation>
    </message>
    <message>
        <source>刷新超时，请检查网络后重试</source>
        <translation>Refreshing timed out. Check the network and try again.</translation>
    </message>
    <message>
        <source>刷新失败，请稍后重试</source>
        <translation>The farm could not give this list. Try again later.</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>Korvane</source>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>错误次数太多，请输入验证码！</source>
        <translation>Too many failed attempts, please enter the verification code!</translation>
    </message>
    <message>
        <source>验证码图片</source>
        <translation>Verification code picture</translation>
    </message>
    <message>
        <source>验证码：</source>
        <translation>Verification code:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>记住密码</source>
        <translation>Remember me</translation>
    </message>
    <message>
        <source>自动登录</source>
        <translation>Auto login</translation>
    </message>
    <message>
        <source>        忘记密码</source>
        <translation>Forgot?</translation>
    </message>
    <message>
        <source>错误信息</source>
        <translation>Error message</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>注册账号</source>
        <translation>Sign up</translation>
    </message>
    <message>
        <source>插件列表</source>
        <translation>Plug-ins</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Korvane•Lumeno渲版</source>
        <translation>Korvane • Lumeno Render edition</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>还原(&amp;R)</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>切换用户(&amp;C)</source>
        <translation>&amp;Change user</translation>
    </message>
    <message>
        <source>重新登录(&amp;L)</source>
        <translation>&amp;Log in again</translation>
    </message>
    <message>
        <source>域名解析错误，请检查网络是否正常。</source>
        <translation>The server name could not be resolved. Please check your network connection.</translation>
    </message>
    <message>
        <source>网络连接成功</source>
        <translation>Connected to the network</translation>
    </message>
    <message>
        <source>网络失去连接，目前处于离线状态</source>
        <translation>The network connection was lost; you are offline now</translation>
    </message>
    <message>
        <source>网络连接异常</source>
        <translation>Network connection problem</translation>
    </message>
    <message>
        <source>网络检测中，请稍后登录</source>
        <translation>Checking the network, please log in a little later</translation>
    </message>
    <message>
        <source>连接失败，错误码:[%1]</source>
        <translation>Connection failed, error code: [%1]</translation>
    </message>
    <message>
        <source>服务器断开连接</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>登录成功</source>
        <translation>Logged in</translation>
    </message>
    <message>
        <source>%1（离线）</source>
        <translation>%1 (offline)</translation>
    </message>
    <message>
        <source>%1（正在登录）</source>
        <translation>%1 (logging in)</translation>
    </message>
    <message>
        <source>Velocast已经打开</source>
        <translation>Velocast is already running</translation>
    </message>
    <message>
        <source>执行qzv，结果：%1</source>
        <translation>Started qzv, result: %1</translation>
    </message>
    <message>
        <source>未安装</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>已启动</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>启动失败</source>
        <translation>Failed to start</translation>
    </message>
    <message>
        <source>您有任务和结果文件尚未传输，确认要退出Korvane？</source>
        <translation>Some jobs and result files have not been transferred yet. Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>任务结果文件尚未下载完成，确认要退出Korvane？</source>
        <translation>Result files are still downloading. Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>任务尚未上传完成，现在退出会造成上传中断，（上传完成后开始渲染）确认要退出Korvane？</source>
        <translation>Jobs are still uploading; quitting now interrupts the upload (rendering starts once the upload is complete). Quit Korvane anyway?</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>用户名密码不正确</source>
        <translation>Wrong user name or password</translation>
    </message>
    <message>
        <source>网站无法访问</source>
        <translation>The web site cannot be reached</translation>
    </message>
    <message>
        <source>用户被冻结</source>
        <translation>The account is frozen</translation>
    </message>
    <message>
        <source>用户账户被冻结，退出登录状态</source>
        <translation>The account is frozen; you were logged out</translation>
    </message>
    <message>
        <source>运营账号登录IP异常</source>
        <translation>Operator account logged in from an unexpected IP address</translation>
    </message>
    <message>
        <source>未知原因导致登录失败，请联系客服</source>
        <translation>The login failed for an unknown reason, please contact customer service</translation>
    </message>
    <message>
        <source>未知原因导致退出登录状态</source>
        <translation>You were logged out for an unknown reason</translation>
    </message>
    <message>
        <source>服务器异常导致登录失败，请联系客服</source>
        <translation>The login failed because of a server fault, please contact customer service</translation>
    </message>
    <message>
        <source>服务器异常导致退出登录状态</source>
        <translation>You were logged out because of a server fault</translation>
    </message>
    <message>
        <source>服务器未启动，请联系客服</source>
        <translation>The server is not running, please contact customer service</translation>
    </message>
    <message>
        <source>您的账户被冻结，如有疑问请联系客服</source>
        <translation>Your account is frozen. If you have questions, please contact customer service.</translation>
    </message>
    <message>
        <source>您的账户密码被修改了，请重新登录</source>
        <translation>Your password was changed, please log in again</translation>
    </message>
    <message>
        <source>您的账户出现异常，请尝试重新登录，如有疑问请联系客服</source>
        <translation>There is a problem with your account. Please log in again; if you have questions, contact customer service.</translation>
    </message>
    <message>
        <source>尚未输入验证码!</source>
        <translation>Please enter the captcha!</translation>
    </message>
    <message>
        <source>错误次数过多（请输入验证码）</source>
        <translation>Too many failed attempts (please enter the captcha)</translation>
    </message>
    <message>
        <source>验证码错误（请输入新的验证码）</source>
        <translation>Wrong captcha (please enter the new captcha)</translation>
    </message>
    <message>
        <source>请输入您的账号后再登录</source>
        <translation>Please enter your account to log in</translation>
    </message>
    <message>
        <source>请输入您的密码后再登录</source>
        <translation>Please enter your password to log in</translation>
    </message>
    <message>
        <source>登录返回信息长度错误！</source>
        <translation>The login reply has a wrong length!</translation>
    </message>
    <message>
        <source>登录返回信息格式错误！</source>
        <translation>The login reply is malformed!</translation>
    </message>
    <message>
        <source>请更新客户端至当前最新版本:</source>
        <translation>Please update the client to the latest version: </translation>
    </message>
    <message>
        <source>您的账户在另一地点登录，您已被迫下线，如果这不是您本人操作，那么您的密码很可能泄露。</source>
        <translation>Your account was logged in from another place and you were logged out. If that was not you, your password has probably been leaked.</translation>
    </message>
    <message>
        <source>建议您&lt;a href = &apos;%1&apos;&gt;修改密码&lt;/a&gt;，如有疑问请联系客服</source>
        <translation>We recommend that you &lt;a href = &apos;%1&apos;&gt;change your password&lt;/a&gt;. If you have questions, please contact customer service</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>客户端版本已经更新。<byte value="xd"/>
为了正常使用，请更新客户端至当前最新版本:</source>
        <translation>The client has been updated.<byte value="xd"/>
To go on using it, please update the client to the latest version: </translation>
    </message>
    <message>
        <source>Lumeno网验证未通过</source>
        <translation>The Lumeno account check did not pass</translation>
    </message>
    <message>
        <source>Lumeno网验证返回信息错误</source>
        <translation>The Lumeno account check gave an unreadable answer</translation>
    </message>
    <message>
        <source>Lumeno网验证失败：%1</source>
        <translation>The Lumeno account check failed: %1</translation>
    </message>
    <message>
        <source>Lumeno网验证连接出错</source>
        <translation>Could not reach the Lumeno account check</translation>
    </message>
    <message>
        <source>Lumeno网验证超时，请稍后重试</source>
        <translation>The Lumeno account check timed out. Please try again later</translation>
    </message>
    <message>
        <source>收到Lumeno网用户认证返回信息</source>
        <translation>Lumeno account check answered</translation>
    </message>
    <message>
        <source>登录失败，未知原因</source>
        <translation>Login failed for an unknown reason</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Korvane</source>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>用户：%1</source>
        <translation>User: %1</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>自助渲染</source>
        <translation>Self-service</translation>
    </message>
    <message>
        <source>超级服务</source>
        <translation>Super service</translation>
    </message>
    <message>
        <source>剩余渲染币：</source>
        <translation>Balance:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>充值</source>
        <translation>Top up</translation>
    </message>
    <message>
        <source>上传中</source>
        <translation>Uploads</translation>
    </message>
    <message>
        <source>下载中</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>传输完成</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>订单管理</source>
        <translation>Orders</translation>
    </message>
    <message>
        <source>自助网盘</source>
        <translation>Self-service web disk</translation>
    </message>
    <message>
        <source>网盘空间：</source>
        <translation>Web disk space:</translation>
    </message>
    <message>
        <source>项目列表＞</source>
        <translation>Project list &gt;</translation>
    </message>
    <message>
        <source>渲染文件</source>
        <translation>Render files</translation>
    </message>
    <message>
        <source>任务列表</source>
        <translation>Job list</translation>
    </message>
    <message>
        <source>结果下载</source>
        <translation>Result download</translation>
    </message>
    <message>
        <source>background-image:url(%1)</source>
        <translation>background-image:url(%1)</translation>
    </message>
    <message>
        <source>子任务预览</source>
        <translation>Subjob preview</translation>
    </message>
    <message>
        <source>项目文件上传</source>
        <translation>Project file upload</translation>
    </message>
    <message>
        <source>项目文件上传路径选择</source>
        <translation>Choose the project file upload path</translation>
    </message>
    <message>
        <source>关于客户端</source>
        <translation>About the client</translation>
    </message>
    <message>
        <source>项目详情</source>
        <translation>Project details</translation>
    </message>
    <message>
        <source>订单详情</source>
        <translation>Order details</translation>
    </message>
    <message>
        <source>取消扣费</source>
        <translation>Cancellation charge</translation>
    </message>
    <message>
        <source>取消原因</source>
        <translation>Cancellation reason</translation>
    </message>
    <message>
        <source>搜索线下订单</source>
        <translation>Search offline orders</translation>
    </message>
    <message>
        <source>任务调度</source>
        <translation>Task scheduling</translation>
    </message>
    <message>
        <source>Max任务提交</source>
        <translation>Max job submission</translation>
    </message>
    <message>
        <source>已有批次</source>
        <translation>Existing batches</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>新的项目</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>修改下载路径</source>
        <translation>Change download path</translation>
    </message>
    <message>
        <source>补帧</source>
        <translation>Re-render frames</translation>
    </message>
    <message>
        <source>消息中心</source>
        <translation>Message centre</translation>
    </message>
    <message>
        <source>%1提示</source>
        <translation>%1Notice</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>网络诊断</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>联系客服</source>
        <translation>Customer service</translation>
    </message>
    <message>
        <source>Korvane首页</source>
        <translation>Korvane home page</translation>
    </message>
    <message>
        <source>Korvane指南</source>
        <translation>Korvane guide</translation>
    </message>
    <message>
        <source>Korvane价格</source>
        <translation>Korvane prices</translation>
    </message>
    <message>
        <source>Korvane社区</source>
        <translation>Korvane community</translation>
    </message>
    <message>
        <source>网络监测</source>
        <translation>Network monitor</translation>
    </message>
    <message>
        <source>网速测试</source>
        <translation>Speed test</translation>
    </message>
    <message>
        <source>总渲染币：%1
可用渲染币：%2
在途渲染币：%3</source>
        <translation>Total render coins: %1
Available render coins: %2
Reserved render coins: %3</translation>
    </message>
    <message>
        <source>套餐：</source>
        <translation>Plan: </translation>
    </message>
    <message>
        <source>（剩余：</source>
        <translation> (left: </translation>
    </message>
    <message>
        <source>天</source>
        <translation> days</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>此位置已经存在名称为“%1”的文件，您要使用正在移动的文件来替换它吗？</source>
        <translation>A file named &quot;%1&quot; already exists here. Replace it with the file being uploaded?</translation>
    </message>
    <message>
        <source>此位置已经存在名称为“%1”的文件夹，您要使用正在移动的文件夹来替换它吗？</source>
        <translation>A folder named &quot;%1&quot; already exists here. Replace it with the folder being uploaded?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>获取取消扣费信息失败，如有疑问请联系客服！<byte value="xd"/>
详细信息：%1</source>
        <translation>The cancellation charge could not be fetched. If you have questions, please contact customer service!<byte value="xd"/>
Details: %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请先登录QQ后再试！</source>
        <translation>Please log in to QQ first and try again!</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>已经下载！<byte value="xd"/>
您可以选择重新下载或者取消本次下载。</source>
        <translation> has already been downloaded!<byte value="xd"/>
You can download it again or cancel this download.</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Download again</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>的下载被暂停了！<byte value="xd"/>
您可以选择继续下载或者重新下载。</source>
        <translation> download is paused!<byte value="xd"/>
You can resume it or download it again.</translation>
    </message>
    <message>
        <source>继续下载</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>本地存在文件:</source>
        <translation>The file exists on this computer: </translation>
    </message>
    <message>
        <source><byte value="xd"/>
您可以选择覆盖本地文件，或者取消本次下载。</source>
        <translation><byte value="xd"/>
You can overwrite the local file or cancel this download.</translation>
    </message>
    <message>
        <source>覆盖</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>文件已经加入下载列表，您可以在下载列表中查看下载进度。</source>
        <translation>The file was added to the download list, where you can follow its progress.</translation>
    </message>
    <message>
        <source>本次下载文件中，有%1个文件已经在电脑中存在，请选择下列操作：</source>
        <translation>%1 of the files to download already exist on this computer. Please choose:</translation>
    </message>
    <message>
        <source>全部跳过</source>
        <translation>Skip all</translation>
    </message>
    <message>
        <source>全部覆盖</source>
        <translation>Overwrite all</translation>
    </message>
    <message>
        <source>取消下载</source>
        <translation>Cancel download</translation>
    </message>
    <message>
        <source>您的线上网盘已经超过容量，订单</source>
        <translation>Your online web disk is over its capacity; order </translation>
    </message>
    <message>
        <source>已经被取消。<byte value="xd"/>
请联系客服增加容量，或删除部分网盘内容。<byte value="xd"/>
待网盘有剩余空间后，再提交订单。</source>
        <translation> was cancelled.<byte value="xd"/>
Please contact customer service for more space, or delete some of the web disk contents.<byte value="xd"/>
Submit the order again once the web disk has free space.</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Project </translation>
    </message>
    <message>
        <source>已经结案，该项目的文件上传将被取消。<byte value="xd"/>
如有疑问，请联系客服。</source>
        <translation> is closed; its file uploads are cancelled.<byte value="xd"/>
If you have questions, please contact customer service.</translation>
    </message>
    <message>
        <source>文件已经加入上传列表，您可以在上传列表中查看上传进度。</source>
        <translation>The file was added to the upload list, where you can follow its progress.</translation>
    </message>
    <message>
        <source>文件添加到上传列表失败，错误码：</source>
        <translation>The file could not be added to the upload list, error code: </translation>
    </message>
    <message>
        <source>订单已经成功提交！</source>
        <translation>The order was submitted!</translation>
    </message>
    <message>
        <source>订单提交失败，解析文件不存在</source>
        <translation>The order was not submitted: the analysis file does not exist</translation>
    </message>
    <message>
        <source>订单提交失败，请求监控中心失败</source>
        <translation>The order was not submitted: the monitoring centre did not answer</translation>
    </message>
    <message>
        <source>订单提交失败，请求解析服务器失败</source>
        <translation>The order was not submitted: the analysis server did not answer</translation>
    </message>
    <message>
        <source>订单提交失败，解析失败</source>
        <translation>The order was not submitted: the analysis failed</translation>
    </message>
    <message>
        <source>提交订单失败，项目还没开始</source>
        <translation>The order was not submitted: the project has not started yet</translation>
    </message>
    <message>
        <source>订单提交失败，该项目已经结案！<byte value="xd"/>
如有疑问，请联系客服。</source>
        <translation>The order was not submitted: the project is closed!<byte value="xd"/>
If you have questions, please contact customer service.</translation>
    </message>
    <message>
        <source>网络发生故障，现在处于离线状态，订单提交失败！</source>
        <translation>The network failed and you are offline: the order was not submitted!</translation>
    </message>
    <message>
        <source>网络发生故障，现在处于离线状态，补帧请求没有发出，连接恢复后请再提交！</source>
        <translation>The network failed and you are offline: the re-render request was not sent. Submit it again once the connection is back!</translation>
    </message>
    <message>
        <source>订单调度失败：%1，是否刷新列表？</source>
        <translation>The order could not be scheduled: %1. Refresh the list?</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>运营专线</source>
        <translation>Operations line</translation>
    </message>
    <message>
        <source>监听无法启动: %1</source>
        <translation>Cannot start listening: %1</translation>
    </message>
    <message>
        <source>3ds Max 插件提交的任务未被接收：%1</source>
        <translation>The job from the 3ds Max plug-in was not accepted: %1</translation>
    </message>
    <message>
        <source>您的线上网盘已经超过容量，回收站中的内容无法被还原。<byte value="xd"/>
如有疑问，请联系客服。</source>
        <translation>Your online web disk is over its capacity: the recycle bin cannot be restored.<byte value="xd"/>
Please contact customer service with any questions.</translation>
    </message>
    <message>
        <source>删除驱动失败</source>
        <translation>The drive could not be deleted</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>文件已提交！</source>
        <translation>The files were submitted!</translation>
    </message>
    <message>
        <source>查看任务</source>
        <translation>View jobs</translation>
    </message>
    <message>
        <source>继续提交</source>
        <translation>Submit more</translation>
    </message>
    <message>
        <source>%1项目：%2 MAX任务提交失败，同步未完成<byte value="xd"/>
</source>
        <translation>%1Project %2: the Max job was not submitted, synchronisation is unfinished<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1%2个文件未同步<byte value="xd"/>
</source>
        <translation>%1%2 files not synchronised<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1%2个文件同步完成<byte value="xd"/>
</source>
        <translation>%1%2 files synchronised<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1%2个文件同步失败<byte value="xd"/>
</source>
        <translation>%1%2 files failed to synchronise<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>提交MAX订单失败，项目%1还没开始!</source>
        <translation>The Max job was not submitted: project %1 has not started!</translation>
    </message>
    <message>
        <source>%1项目：%2 MAX任务提交失败，生成订单号失败!<byte value="xd"/>
</source>
        <translation>%1Project %2: the Max job was not submitted, no order number could be made!<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1%2个文件未同步，请稍后再试！<byte value="xd"/>
</source>
        <translation>%1%2 files not synchronised, please try again later!<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>MAX任务提交失败，max主文件记录不存在!</source>
        <translation>The Max job was not submitted: the scene file record does not exist!</translation>
    </message>
    <message>
        <source>线下Max订单渲染失败！镜头参数填写错误！<byte value="xd"/>
项目号：%1<byte value="xd"/>
订单号：%2</source>
        <translation>The Max job failed to render: wrong camera settings!<byte value="xd"/>
Project: %1<byte value="xd"/>
Order: %2</translation>
    </message>
    <message>
        <source>线下Max订单渲染失败！优先帧参数填写错误！<byte value="xd"/>
项目号：%1<byte value="xd"/>
订单号：%2</source>
        <translation>The Max job failed to render: wrong priority frames!<byte value="xd"/>
Project: %1<byte value="xd"/>
Order: %2</translation>
    </message>
    <message>
        <source>线下Max订单渲染失败！未知错误！<byte value="xd"/>
项目号：%1<byte value="xd"/>
订单号：%2</source>
        <translation>The Max job failed to render: unknown error!<byte value="xd"/>
Project: %1<byte value="xd"/>
Order: %2</translation>
    </message>
    <message>
        <source>线下Max订单提交失败！文件夹下没有max主文件记录！<byte value="xd"/>
项目号：%1<byte value="xd"/>
文件夹名称：%2</source>
        <translation>The Max job was not submitted: the folder holds no scene file record!<byte value="xd"/>
Project: %1<byte value="xd"/>
Folder: %2</translation>
    </message>
    <message>
        <source>线下Max订单提交失败！文件夹记录不存在！<byte value="xd"/>
项目号：%1</source>
        <translation>The Max job was not submitted: the folder record does not exist!<byte value="xd"/>
Project: %1</translation>
    </message>
    <message>
        <source>创建线下Maya订单成功！<byte value="xd"/>
项目号：%1<byte value="xd"/>
订单号：%2</source>
        <translation>The Maya job was created!<byte value="xd"/>
Project: %1<byte value="xd"/>
Order: %2</translation>
    </message>
    <message>
        <source>提交MAYA订单失败，项目还没开始！</source>
        <translation>The Maya job was not submitted: the project has not started!</translation>
    </message>
    <message>
        <source>创建线下Maya订单失败！<byte value="xd"/>
</source>
        <translation>The Maya job was not created!<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>项目号：%1<byte value="xd"/>
</source>
        <translation>Project: %1<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>订单号：%1</source>
        <translation>Order: %1</translation>
    </message>
    <message>
        <source>%1项目：%2，MAYA任务提交失败，同步未完成<byte value="xd"/>
</source>
        <translation>%1Project %2: the Maya job was not submitted, synchronisation is unfinished<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1项目：%2，MAYA任务提交失败，文件记录不存在<byte value="xd"/>
</source>
        <translation>%1Project %2: the Maya job was not submitted, the file record does not exist<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>%1项目：%2，MAYA任务提交失败<byte value="xd"/>
</source>
        <translation>%1Project %2: the Maya job was not submitted<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>%1多个文件夹下找到同一文件，文件名：%2</source>
        <translation>%1The same file lies in several folders, file: %2</translation>
    </message>
    <message>
        <source>MAYA任务提交失败<byte value="xd"/>
</source>
        <translation>The Maya job was not submitted<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>项目：</source>
        <translation>Project: </translation>
    </message>
    <message>
        <source>文件未找到，</source>
        <translation>file not found, </translation>
    </message>
    <message>
        <source>文件不唯一，</source>
        <translation>file not unique, </translation>
    </message>
    <message>
        <source>项目未生效，</source>
        <translation>project not in force, </translation>
    </message>
    <message>
        <source>文件同步未完成，</source>
        <translation>file synchronisation unfinished, </translation>
    </message>
    <message>
        <source>错误%1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source><byte value="xd"/>
请联系客服</source>
        <translation><byte value="xd"/>
Please contact customer service</translation>
    </message>
    <message>
        <source>MAYA任务提交成功<byte value="xd"/>
</source>
        <translation> the Maya job was submitted<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>线上</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>线下</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>订单</source>
        <translation> order </translation>
    </message>
    <message>
        <source>补帧成功!<byte value="xd"/>
项目编号：%1<byte value="xd"/>
任务单号：%2<byte value="xd"/>
任务名称：%3</source>
        <translation>Frames sent to render again!<byte value="xd"/>
Project: %1<byte value="xd"/>
Job number: %2<byte value="xd"/>
Job name: %3</translation>
    </message>
    <message>
        <source>补帧失败!<byte value="xd"/>
项目编号：%1<byte value="xd"/>
任务单号：%2<byte value="xd"/>
任务名称：%3</source>
        <translation>The frames could not be sent to render again!<byte value="xd"/>
Project: %1<byte value="xd"/>
Job number: %2<byte value="xd"/>
Job name: %3</translation>
    </message>
    <message>
        <source>订单:%1重新渲染命令提交成功！</source>
        <translation>Order %1: the command to render again was sent!</translation>
    </message>
    <message>
        <source>订单:%1重新渲染命令提交失败！</source>
        <translation>Order %1: the command to render again failed!</translation>
    </message>
    <message>
        <source>订单:%1重新渲染命令提交失败！错误码（%2）</source>
        <translation>Order %1: the command to render again failed! Error code (%2)</translation>
    </message>
    <message>
        <source>优先帧已渲染完成，是否继续渲染？<byte value="xd"/>
详细信息：%1</source>
        <translation>The priority frames are rendered. Continue rendering?<byte value="xd"/>
Details: %1</translation>
    </message>
    <message>
        <source>继续渲染</source>
        <translation>continue rendering</translation>
    </message>
    <message>
        <source>取消渲染</source>
        <translation>cancel rendering</translation>
    </message>
    <message>
        <source>订单：%1%2命令执行失败，%3</source>
        <translation>Order %1: %2 command failed: %3</translation>
    </message>
    <message>
        <source>%1消息</source>
        <translation>%1 Message</translation>
    </message>
    <message>
        <source>Maya任务提交</source>
        <translation>Maya job commit</translation>
    </message>
    <message>
        <source>无法打开本地目录：订单或项目的名称不能用作文件夹名。</source>
        <translation>Cannot open the local folder: the order or project name cannot be used as a folder name.</translation>
    </message>
    <message>
        <source>无法打开本地目录：%1 无法创建。</source>
        <translation>Cannot open the local folder: %1 cannot be created.</translation>
    </message>
    <message>
        <source>任务太大，超过了客户端能接收的上限。</source>
        <translation>The job is larger than the client can take.</translation>
    </message>
    <message>
        <source>任务数据无法识别。</source>
        <translation>The job&apos;s data could not be read.</translation>
    </message>
    <message>
        <source>同时提交的任务太多，客户端暂时接收不了。</source>
        <translation>Too many jobs arrived at once for the client to take them now.</translation>
    </message>
    <message>
        <source>任务数据没有完整送达（连接中断或超时）。</source>
        <translation>The job&apos;s data did not arrive whole (the connection broke off or timed out).</translation>
    </message>
    <message>
        <source>3ds Max 插件提交的任务未被接收：%1<byte value="xd"/>
请在 3ds Max 中重新提交，详细原因已记入日志。</source>
        <translation>A job from the 3ds Max plug-in was not taken: %1<byte value="xd"/>
Please submit it again from 3ds Max. The details are in the daily log.</translation>
    </message>
    <message>
        <source>3ds Max 插件端口已有 %1 次提交未被接收，最近一次：%2<byte value="xd"/>
请在 3ds Max 中重新提交，详细原因已记入日志。</source>
        <translation>%1 submissions to the 3ds Max plug-in port were not taken; the latest: %2<byte value="xd"/>
Please submit again from 3ds Max. The details are in the daily log.</translation>
    </message>
</context>
<context>
    <name>MyLineEdit</name>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>全选(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>MyTcp</name>
    <message>
        <source>current socketDescriptor is %1</source>
        <translation>current socketDescriptor is %1</translation>
    </message>
</context>
<context>
    <name>Paging_c</name>
    <message>
        <source>共%1条记录，每页%2条，共%3页</source>
        <translation>Records: %1, per page: %2, pages: %3</translation>
    </message>
</context>
<context>
    <name>ProjectDiskPage</name>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>(文件名,</source>
        <translation>(name, </translation>
    </message>
    <message>
        <source>(后缀,</source>
        <translation>(suffix, </translation>
    </message>
    <message>
        <source>模糊)</source>
        <translation>fuzzy)</translation>
    </message>
    <message>
        <source>精确)</source>
        <translation>exact)</translation>
    </message>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>您尚未选中要下载的文件。</source>
        <translation>You have not selected a file to download.</translation>
    </message>
    <message>
        <source>以下文件的路径不安全，不会下载：<byte value="xd"/>
%1</source>
        <translation>These files have unsafe paths and will not be downloaded:<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>ProjectListPage</name>
    <message>
        <source>当前没有项目！</source>
        <translation>There are no projects yet</translation>
    </message>
    <message>
        <source>项目列表</source>
        <translation>Projects</translation>
    </message>
    <message>
        <source>新建项目</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>项目类型：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>归属人：</source>
        <translation>Owner:</translation>
    </message>
    <message>
        <source>项目状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>进行中</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>已结案</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>项目单号</source>
        <translation>Project number</translation>
    </message>
    <message>
        <source>项目名称</source>
        <translation>Project name</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>background-image:url(%1)</source>
        <translation>background-image:url(%1)</translation>
    </message>
</context>
<context>
    <name>RecvProcess_FileDownload</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>已经被清理，下载失败！</source>
        <translation>has been cleaned up on the farm; the download failed!</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>下载完毕，修改文件名%1 为 %2 %3</source>
        <translation>Download finished, renaming %1 to %2 %3</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
</context>
<context>
    <name>RerenderManualPage</name>
    <message>
        <source>项目编号：</source>
        <translation>Project:</translation>
    </message>
    <message>
        <source>任务单号：</source>
        <translation>Job number:</translation>
    </message>
    <message>
        <source>任务名称：</source>
        <translation>Job name:</translation>
    </message>
    <message>
        <source>渲染帧：</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>补帧：</source>
        <translation>Render again:</translation>
    </message>
    <message>
        <source>提示：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入补帧号</source>
        <translation>Please enter the frames to render again</translation>
    </message>
    <message>
        <source>补帧号格式错误</source>
        <translation>Frame numbers badly formed</translation>
    </message>
    <message>
        <source>补帧号超出范围</source>
        <translation>Frame numbers out of range</translation>
    </message>
</context>
<context>
    <name>SelectFileDialog</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SetParamDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;窗口关闭操作：&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;When the window is closed:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>退出应用</source>
        <translation>Quit the application</translation>
    </message>
    <message>
        <source>隐藏到托盘</source>
        <translation>Hide in the tray</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
</context>
<context>
    <name>SkyDriveBrowser</name>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>以下文件的路径不安全，不会下载：<byte value="xd"/>
%1</source>
        <translation>These files have unsafe paths and will not be downloaded:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>共%1项，已选择%2项</source>
        <translation>%1 items, %2 selected</translation>
    </message>
    <message>
        <source>共%1项</source>
        <translation>%1 items</translation>
    </message>
</context>
<context>
    <name>SubJobListBase</name>
    <message>
        <source>暂无子任务</source>
        <translation>No subjobs</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>层名</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>镜头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>帧</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>渲染状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>End</translation>
    </message>
    <message>
        <source>渲染时间</source>
        <translation>Render time</translation>
    </message>
    <message>
        <source>下载状态</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消子任务失败</source>
        <translation>Cancelling the subjob failed</translation>
    </message>
    <message>
        <source>取消子任务失败:%1</source>
        <translation>Cancelling the subjob failed: %1</translation>
    </message>
    <message>
        <source><byte value="xd"/>
是否刷新子任务列表？</source>
        <translation><byte value="xd"/>
Refresh the subjob list?</translation>
    </message>
    <message>
        <source>Korvane提示</source>
        <translation>Korvane notice</translation>
    </message>
</context>
<context>
    <name>SubJobListModel</name>
    <message>
        <source>渲染中</source>
        <translation>Rendering</translation>
    </message>
    <message>
        <source>队列中</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>渲染失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>分</source>
        <translation>m</translation>
    </message>
    <message>
        <source>小时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>天</source>
        <translation>d</translation>
    </message>
</context>
<context>
    <name>SubJobPreviewBase</name>
    <message>
        <source>正在刷新……</source>
        <translation>Refreshing...</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>%1 第%2帧</source>
        <translation>%1 frame %2</translation>
    </message>
    <message>
        <source>当前没有可供预览的图片，请稍后再试！</source>
        <translation>No picture to preview yet, please try again later!</translation>
    </message>
    <message>
        <source>刷新（</source>
        <translation>Refresh (</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
</context>
<context>
    <name>TcpClientSocket</name>
    <message>
        <source>任务数据传输超时（已收到 %1 / %2 字节）</source>
        <translation>the job data stopped arriving (%1 of %2 bytes received)</translation>
    </message>
    <message>
        <source>任务数据长度不正确（%1）</source>
        <translation>the job data has a wrong length (%1)</translation>
    </message>
    <message>
        <source>任务过大：%1 MB，单个任务最多 %2 MB</source>
        <translation>the job is too large: %1 MB, at most %2 MB a job</translation>
    </message>
    <message>
        <source>同时接收的任务数据超过上限，请稍后再提交（本任务 %1 MB）</source>
        <translation>too much job data is arriving at once; submit again later (this job: %1 MB)</translation>
    </message>
    <message>
        <source>任务数据不是JSON对象（%1 字节）</source>
        <translation>the job data is not a JSON object (%1 bytes)</translation>
    </message>
    <message>
        <source>任务数据不完整（已收到 %1 / %2 字节）</source>
        <translation>the job data was cut short (%1 of %2 bytes received)</translation>
    </message>
    <message>
        <source>任务数据不完整（已收到 %1 字节）</source>
        <translation>the job data was cut short (%1 bytes received)</translation>
    </message>
</context>
<context>
    <name>TransCompleteTable</name>
    <message>
        <source>上传完成</source>
        <translation>Upload complete</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download complete</translation>
    </message>
</context>
<context>
    <name>TransferList</name>
    <message>
        <source>暂无传输记录</source>
        <translation>No transfer records</translation>
    </message>
</context>
<context>
    <name>TransferStatus</name>
    <message>
        <source>下载失败：%1</source>
        <translation>Download failed: %1</translation>
    </message>
    <message>
        <source>结果路径不安全</source>
        <translation>the result&apos;s path is unsafe</translation>
    </message>
    <message>
        <source>等待上传</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>正在上传</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>等待校验</source>
        <translation>Awaiting check</translation>
    </message>
    <message>
        <source>上传完成</source>
        <translation>Uploaded</translation>
    </message>
    <message>
        <source>暂停上传</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>同步到渲染成功</source>
        <translation>Sent to render</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Error </translation>
    </message>
    <message>
        <source>等待下载</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>正在下载</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>下载暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>下载异常</source>
        <translation>Error </translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>下载异常：服务器没有提供这个文件夹（%1）</source>
        <translation>Download error: the server does not offer this folder (%1)</translation>
    </message>
    <message>
        <source>下载异常：服务器没有提供这个文件（%1）</source>
        <translation>Download error: the server does not offer this file (%1)</translation>
    </message>
    <message>
        <source>文件已修改，请重试</source>
        <translation>File changed, retry</translation>
    </message>
    <message>
        <source>文件已被清空</source>
        <translation>File emptied</translation>
    </message>
</context>
<context>
    <name>VersionValidator</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>客户端更新失败！</source>
        <translation>The client update failed! </translation>
    </message>
</context>
<context>
    <name>WebDiskPicker</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>WidgetAnnouncement</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>暂无公告</source>
        <translation>No announcements</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
</TS>

#include "RequestName.h"

#include <iterator>

namespace {

struct CommandName
{
    int cmd;
    const char *name;   // UTF-8
};

struct ModuleName
{
    int module;
    const char *name;
    const CommandName *commands;
    int count;
};

const CommandName kPartnerUser[] = {
    {71, "Lumeno网账号登录成功，收到存储返回的成功消息后将机器信息返回给存储"},
};
const CommandName kOrder[] = {
    {0, "获取用户订单列表"}, {1, "生成订单"}, {2, "取消订单"}, {3, "取消子任务"}, {4, "获取子任务列表"},
    {5, "在线预览"}, {10, "查询订单详情"}, {20, "订单调度"}, {21, "查询可以调度的订单列表"},
    {193, "获取取消子任务扣费数据"}, {194, "保存取消订单原因"}, {195, "获取取消任务扣费数据"},
    {196, "订单上传文件未找到"}, {197, "客户端删除线上订单"}, {198, "线上订单开始上传文件"},
    {199, "确认接收到渲染结果推送"},
};
const CommandName kMaterial[] = {{0, "查询目录"}, {1, "删除材质"}};
const CommandName kProjectOrder[] = {{0, "提交任务"}, {828, "手动补帧"}, {829, "自动补帧（一键重渲）"}};
const CommandName kThirdParty[] = {{901, "充值链接"}};
const CommandName kFileLink[] = {{1000, "心跳"}, {1001, "登录"}};
const CommandName kUpload[] = {
    {1100, "上传询问"}, {1101, "开始上传"}, {1102, "上传结束，校验"}, {1105, "询问uploadid（线下）"},
    {1106, "上传询问（线下）"}, {1107, "开始上传（线下）"}, {1108, "上传结束，校验（线下）"}, {1109, "取消上传"},
};
const CommandName kDownload[] = {
    {880, "下载成功"}, {881, "下载成功（线下）"}, {1200, "文件下载询问"}, {1201, "文件夹下载询问（批量下载）"},
    {1202, "申请下载"}, {1210, "文件下载询问（线下）"}, {1211, "文件夹下载询问（批量下载）（线下）"},
    {1212, "申请下载（线下）"}, {1213, "下载暂停（线下）"},
};
const CommandName kWebDisk[] = {
    {6, "在回收站中删除文件"}, {420, "获取网盘目录（线下）"}, {423, "获取文件的父目录（线下）"},
    {427, "获取项目的网盘id（线下）"}, {428, "获取项目的结果网盘id"}, {1301, "获取网盘目录"}, {1302, "删除文件"},
    {1304, "获取文件的父目录"}, {1306, "还原回收站中的文件"}, {1311, "获取网盘目录(BS)"}, {1313, "获取回收站目录"},
    {1314, "容量显示"},
};
const CommandName kMayaDrive[] = {
    {1401, "查询maya驱动盘"}, {1402, "创建maya驱动盘"}, {1403, "删除maya驱动盘"}, {1404, "删除文件或文件夹"},
};
const CommandName kFarmSystem[] = {
    {2000, "农场连接失败"}, {2001, "农场连接中断"}, {2002, "农场登录失败"}, {2010, "启用农场"}, {2011, "禁用农场"},
    {2012, "询问农场信息"}, {2013, "查询测试网速的网址"},
};
const CommandName kOffline[] = {
    {2, "取消订单"}, {3, "取消子任务"}, {4, "获取子任务列表"}, {5, "在线预览"}, {10, "查询订单详情"},
    {800, "单个maya任务提交"}, {801, "多个maya任务提交"}, {803, "优先帧渲染完成后继续渲染或取消渲染"},
    {820, "单个max任务提交"}, {821, "max任务批量提交"}, {830, "maya补帧"}, {831, "maya重渲"},
    {850, "编辑批次（新增或修改）"}, {851, "查询批次"}, {860, "获取项目列表"}, {861, "获取项目订单列表"},
    {862, "获取项目详情"}, {863, "补帧查询"},
};
const CommandName kUser[] = {
    {0, "心跳"}, {1, "登录"}, {2, "索要新的验证码"}, {3, "查询消息中心数据"}, {4, "删除消息"}, {5, "公告查询"},
    {6, "余额查询"}, {10, "获取登录网站所需token"}, {11, "线下套餐查询"}, {12, "客户端初始化完毕"},
    {15, "提供当前上传订单的网速和一些订单信息"}, {40, "设置自动清空线上结果文件的日期"},
    {41, "查询自动清空线上结果文件的日期"}, {50, "获取Lumeno网登录所需sessionId"},
};

#define MODULE(number, name, table) {number, name, table, static_cast<int>(std::size(table))}
const ModuleName kModules[] = {
    MODULE(0, "Lumeno网用户 ", kPartnerUser),
    MODULE(1, "订单 ", kOrder),
    MODULE(5, "材质库 ", kMaterial),
    MODULE(7, "提交项目订单 ", kProjectOrder),
    MODULE(9, "第三方 ", kThirdParty),
    MODULE(10, "文件服务器 ", kFileLink),
    MODULE(11, "上传 ", kUpload),
    MODULE(12, "下载 ", kDownload),
    MODULE(13, "网盘 ", kWebDisk),
    MODULE(14, "maya驱动盘 ", kMayaDrive),
    MODULE(20, "文件服务器 ", kFarmSystem),
    MODULE(247, "线下项目和订单 ", kOffline),
    MODULE(255, "用户 ", kUser),
};
#undef MODULE

} // namespace

QString getRequestName(int module, int cmd)
{
    for (const ModuleName &m : kModules) {
        if (m.module != module)
            continue;
        QString name = QString::fromUtf8(m.name);
        for (int i = 0; i < m.count; ++i) {
            if (m.commands[i].cmd == cmd) {
                name += QString::fromUtf8(m.commands[i].name);
                break;
            }
        }
        return name;
    }
    return QString();
}
